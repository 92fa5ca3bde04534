# The player over libxmp, the status tracking and the audio devices.
