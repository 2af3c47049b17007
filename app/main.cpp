// The program's entry point off Windows: the main flow, then exit code 0 on every path.
#include "app/mainFlow.h"

int main()
{
    playEmbeddedSong();
    return 0;
}
