/*
 * Turns a typed character into a player key, taking letters in either case; 0 gives none, on which
 * the console's readKey keeps waiting.
 */
#include "terminal.h"

Key keyOfCharacter(unsigned c)
{
    switch (c) {
    case 0: return Key::none;
    case ' ': return Key::space;
    case 'l': case 'L': return Key::loop;
    case 'f': case 'F': return Key::filter;
    case 'n': case 'N': return Key::next;
    case 'p': case 'P': return Key::previous;
    case 'q': case 'Q': return Key::quit;
    case 's': case 'S': return Key::stereo;
    case '+': case '=': return Key::louder;
    case '-': case '_': return Key::softer;
    case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8':
        // '3' gives voice1 + 2, so voice1 to voice8 must stay consecutive.
        return Key(int(Key::voice1) + int(c - '1'));
    default: return Key::other;
    }
}
