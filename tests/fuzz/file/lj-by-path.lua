#LJ
return 'by path'
