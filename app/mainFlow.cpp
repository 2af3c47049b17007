// ymplayer: plays the built-in song until its message box is closed.
//
// The program takes no command line and reads nothing: it creates a music, loads the song
// linked into it, loops it on the sound server and waits in a modal box. Closing the box stops
// the sound and ends the process with exit code 0, as does every failure on the way. The flow
// reaches the engine through its C interface alone, as any outside caller would; what each
// system does around it lives in main.cpp (elsewhere) and winStartup.cpp (Windows).
#include "app/mainFlow.h"

#include "api/ymMusic.h"
#include "data/embeddedSong.h"
#include "platform/messageBox.h"

namespace {

YmMusic* mainMusic = nullptr;

} // namespace

void playEmbeddedSong()
{
    mainMusic = ymMusicCreate();
    if (!mainMusic)
        return;
    // A song that does not load leaves the music empty; everything below still runs and the
    // server plays silence.
    ymMusicLoadMemory(mainMusic, embeddedSong, embeddedSongSize);
    ymMusicSetLoopMode(mainMusic, 1);
    if (!ymMusicSoundServerStart(mainMusic))
        return; // no sound device: no box, and the music is left to the end of the process
    ymMusicPlay(mainMusic);
    ym::showMessageBox(u"Information", u"play YM", MB_OK);
    ymMusicSoundServerStop(mainMusic);
    ymMusicDestroy(mainMusic);
    mainMusic = nullptr;
}
