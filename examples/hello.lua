-- A first script: scriptrun prints the value the chunk returns.
local words = {}
for w in ("hello from LuaJIT"):gmatch("%S+") do
    words[#words + 1] = w:upper()
end
return table.concat(words, " ") .. " (" .. jit.version .. ")"
