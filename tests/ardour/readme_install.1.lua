-- Ardour's own Linux VST path, before the user adds a folder: system folders only, so a plug-in
-- copied into a folder in the home is not found until that folder is added.
local path = ARDOUR.config ():get_plugin_path_lxvst ()
print ("default lxvst path: " .. path)
check (string.find (":" .. path .. ":", ":/usr/local/lib/lxvst:", 1, true), "no /usr/local/lib/lxvst in %s", path)
check (not string.find (path, os.getenv ("HOME"), 1, true), "the default path holds the home: %s", path)
check (os.getenv ("LXVST_PATH") == nil, "LXVST_PATH is set")
print ("ok")
