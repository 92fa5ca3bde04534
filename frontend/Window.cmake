# The renderer and the SDL2 window front end.
