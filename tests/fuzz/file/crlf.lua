x = 'crlf'
return x
