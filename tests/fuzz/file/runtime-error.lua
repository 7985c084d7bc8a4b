local t = nil
error('boom' .. #'x')
