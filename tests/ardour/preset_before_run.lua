-- A user preset saved right after the values change, before the plug-in has run with them, and
-- loaded again, brings those values back and sends them. (Ardour hands an LV2 plug-in's control
-- ports their values only when it runs the plug-in.)
check_preset_round_trip ("At once", 0)
print ("ok")
