// The program's main flow, the same on every system.
#ifndef YM_APP_MAIN_FLOW_H
#define YM_APP_MAIN_FLOW_H

// Creates the music, loads the built-in song, loops it on the sound server and waits in the
// modal box "Information"; once the box is closed, stops the sound and destroys the music.
// Returns on every path, failures included; the caller ends the process with exit code 0.
void playEmbeddedSong();

#endif
