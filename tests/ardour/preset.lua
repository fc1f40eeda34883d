-- A user preset saved from Ardour and loaded again brings the settings back and sends them.
-- A VST3 host hands its changes to the plug-in in the next process call, and Ardour saves the
-- preset from the plug-in's state: the changes go in first (300 ms), as they would for a user.
check_preset_round_trip ("Mine", 300)
print ("ok")
