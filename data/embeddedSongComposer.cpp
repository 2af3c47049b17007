#include "data/embeddedSongComposer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "formats/songWriter.h"
#include "lh5/Lh5Packer.h"
#include "music/framePlayer.h"

namespace ym {

const char* const embeddedSongTitle = "Orchard of Glass";
const char* const embeddedSongAuthor = "The ymmusic developers";
const char* const embeddedSongComment =
    "Square lead, SID lead and sync-buzzer bass over arpeggios and envelope drums. Loops from bar 5.";
const char* const embeddedSongMemberName = "orchard.ym";

namespace {

using Layout = EmbeddedSongLayout;

const int framesPerStep = 6; // one sixteenth note at 125 beats per minute and 50 frames a second
const int stepsPerBar = 16;

// ---- Pitch -------------------------------------------------------------------------------

// Tone periods of C0 to B0 at the 2 MHz clock: 125,000 / frequency in Hz, rounded. Higher
// octaves halve them.
const int octaveZeroPeriods[12] = {7645, 7216, 6811, 6428, 6068, 5727, 5406, 5102, 4816, 4545, 4290, 4050};

int tonePeriod(int midi)
{
    int octave = midi / 12 - 1;
    int p = octaveZeroPeriods[midi % 12];
    return octave > 0 ? (p + (1 << (octave - 1))) >> octave : p;
}

// Effect timers run at ym::effectTimerHz / (predivisor x count) Hz. The pair whose product comes
// closest to the wanted one, given in tenths.
using ym::timerPredivisors;

struct Timer {
    int predivisorIndex;
    int count;
};

Timer closestTimer(long productTenths)
{
    Timer best = {7, 255};
    long bestError = -1;
    for (int i = 1; i < 8; ++i) {
        long count = (productTenths + 5 * timerPredivisors[i]) / (10 * timerPredivisors[i]);
        if (count < 1 || count > 255)
            continue;
        long error = std::labs(count * timerPredivisors[i] * 10 - productTenths);
        if (bestError < 0 || error < bestError) {
            bestError = error;
            best = {i, int(count)};
        }
    }
    return best;
}

// A SID square switches the volume twice per timer period, so its timer runs at twice the
// note's frequency; 0.4 % above it, so that the square drifts against the tone like a slowly
// changing pulse width. Product = 2,457,600 / (2 x 125,000 / period x 1.004).
Timer sidTimer(int period) { return closestTimer(long(period) * 98304L * 10 / 10040); }

// The sync-buzzer restarts the envelope once per timer period: the timer is the note itself.
// Product = 2,457,600 / (125,000 / period).
Timer buzzerTimer(int period) { return closestTimer(long(period) * 196608L / 1000); }

// ---- Notes -------------------------------------------------------------------------------

struct Note {
    int midi;   // 0: rest
    int start;  // sixteenths from the start of its phrase
    int length; // sixteenths
};

int parsePitch(const char*& p)
{
    static const int semitones[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    int s = semitones[*p - 'A'];
    ++p;
    if (*p == '#') {
        ++s;
        ++p;
    }
    int octave = *p++ - '0';
    return 12 * (octave + 1) + s;
}

// "E5:4 A5:2 r:2 ..." : pitch or r for a rest, then the length in sixteenths.
std::vector<Note> parsePhrase(const char* text, int expectedSteps)
{
    std::vector<Note> notes;
    int at = 0;
    const char* p = text;
    while (*p) {
        while (*p == ' ')
            ++p;
        if (!*p)
            break;
        int midi = 0;
        if (*p == 'r')
            ++p;
        else
            midi = parsePitch(p);
        if (*p++ != ':') {
            std::fprintf(stderr, "bad phrase near \"%s\"\n", p);
            std::abort();
        }
        int length = int(std::strtol(p, const_cast<char**>(&p), 10));
        notes.push_back({midi, at, length});
        at += length;
    }
    if (at != expectedSteps) {
        std::fprintf(stderr, "phrase of %d sixteenths, %d expected: %s\n", at, expectedSteps, text);
        std::abort();
    }
    return notes;
}

// The note sounding at a step of a phrase, with the frames since it began.
const Note* noteAt(const std::vector<Note>& phrase, int step)
{
    for (const Note& n : phrase)
        if (step >= n.start && step < n.start + n.length)
            return &n;
    return nullptr;
}

// ---- The score ---------------------------------------------------------------------------

enum Chord { am, f, c, g, e, chordCount };

const int chordRoots[chordCount] = {9, 5, 0, 7, 4}; // pitch classes
const int chordThirds[chordCount] = {3, 4, 4, 4, 4};

enum class Lead { none, square, sid };
enum class Bass { none, square, buzzer };
enum class Drums { hats, envelope, fixedVolume };

struct Bar {
    Chord chord;
    Lead lead;
    Bass bass;
    Drums drums;
    bool fill;      // a snare roll leading into the next bar
    int phrase;     // index into phrases, or -1
    int phraseBar;  // which bar of the phrase
};

// The leads, phrase by phrase.
const char* const phraseTexts[] = {
    // 0: the theme, over Am F C G Am F G E.
    "E5:4 A5:2 G5:2 E5:4 D5:2 C5:2  D5:4 C5:2 A4:2 C5:6 r:2  E5:4 G5:2 E5:2 C6:4 B5:2 G5:2  B5:6 A5:2 G5:6 r:2 "
    "E5:4 A5:2 G5:2 E5:4 D5:2 C5:2  D5:4 C5:2 D5:2 F5:4 E5:2 D5:2  D5:4 B4:2 D5:2 G5:4 F5:2 D5:2  E5:8 G#5:4 B5:4",
    // 1: the SID song, long notes over F G Am Am F G E E.
    "A4:6 C5:2 F5:8  D5:6 B4:2 G4:8  C5:4 E5:4 A5:8  G5:4 E5:4 C5:4 E5:4 "
    "F5:6 E5:2 C5:8  D5:6 E5:2 B4:8  G#4:4 B4:4 E5:4 G#5:4  B5:12 r:4",
    // 2: over the buzzer, Am Am F F G G E E.
    "A5:3 A5:3 G5:2 E5:3 C5:3 D5:2  E5:8 r:4 C5:2 D5:2  F5:3 F5:3 E5:2 C5:3 A4:3 C5:2  C5:8 r:4 A4:2 C5:2 "
    "D5:3 D5:3 B4:2 G4:3 B4:3 D5:2  G5:8 r:4 F5:2 D5:2  E5:3 E5:3 G#5:2 B5:3 G#5:3 E5:2  B4:8 D5:4 G#4:4",
    // 3: the way out, F G Am.
    "C5:8 A4:8  B4:8 D5:8  C5:4 E5:4 A5:8",
};
const int phraseBars[] = {8, 8, 8, 3};
const int phraseCount = 4;

std::vector<Bar> arrangement()
{
    std::vector<Bar> bars;
    auto add = [&bars](const Chord* chords, int count, Lead lead, Bass bass, Drums drums, int phrase) {
        for (int i = 0; i < count; ++i)
            bars.push_back({chords[i], lead, bass, drums, false, phrase, i});
    };
    const Chord intro[4] = {am, f, g, e};
    const Chord theme[8] = {am, f, c, g, am, f, g, e};
    const Chord sidSong[8] = {f, g, am, am, f, g, e, e};
    const Chord buzzerSong[8] = {am, am, f, f, g, g, e, e};
    const Chord wayOut[3] = {f, g, am};

    add(intro, 2, Lead::none, Bass::none, Drums::hats, -1);
    add(intro + 2, 2, Lead::none, Bass::square, Drums::envelope, -1);
    bars.back().fill = true;
    const Bar turnaround = bars.back(); // bar 3, and again the last bar: the loop's seam
    add(theme, 8, Lead::square, Bass::square, Drums::envelope, 0);
    add(sidSong, 8, Lead::sid, Bass::square, Drums::envelope, 1);
    add(buzzerSong, 8, Lead::square, Bass::buzzer, Drums::fixedVolume, 2);
    add(theme, 8, Lead::sid, Bass::buzzer, Drums::fixedVolume, 0);
    add(wayOut, 3, Lead::square, Bass::square, Drums::envelope, 3);
    bars.push_back(turnaround);
    if (int(bars.size()) != Layout::barCount)
        std::abort();
    return bars;
}

// ---- Voices ------------------------------------------------------------------------------

// What one channel plays in one frame.
struct Voice {
    int period = 0;
    int volume = 0;      // 0 to 15, or 16 for the envelope
    bool tone = false;
    bool noise = false;
};

// The registers that the channels share, and the two effect slots.
struct Shared {
    int noisePeriod = 6;
    int envPeriod = 1000;
    int envShape = 255;  // 255: the envelope is not restarted
    bool sid = false;    // slot 1: SID square on channel A
    Timer sidTimer = {0, 0};
    bool buzzer = false; // slot 2: sync-buzzer named by channel B
    Timer buzzerTimer = {0, 0};
    int buzzerShape = 8;
};

// Lead on channel A: a plucked attack settling to a held level, vibrato on long notes, and a
// short gap before the next note.
Voice leadVoice(const Bar& bar, const std::vector<std::vector<Note>>& phrases, int frameInBar, Shared& shared)
{
    Voice v;
    if (bar.lead == Lead::none || bar.phrase < 0)
        return v;
    int step = bar.phraseBar * stepsPerBar + frameInBar / framesPerStep;
    const Note* n = noteAt(phrases[size_t(bar.phrase)], step);
    if (!n || n->midi == 0)
        return v;
    int k = (step - n->start) * framesPerStep + frameInBar % framesPerStep; // frames into the note
    int frames = n->length * framesPerStep;
    static const int attack[3] = {12, 14, 13};
    int volume = k < 3 ? attack[k] : 12 - std::min(3, (k - 3) / 10);
    if (k == frames - 1)
        volume -= 5;
    int period = tonePeriod(n->midi);
    if (k >= 12) {
        static const int lfo[8] = {0, 1, 2, 1, 0, -1, -2, -1};
        period += period * lfo[(k - 12) % 8] / 256;
    }
    v.period = period;
    v.volume = volume;
    v.tone = true;
    if (bar.lead == Lead::sid) {
        shared.sid = true;
        shared.sidTimer = sidTimer(tonePeriod(n->midi));
    }
    return v;
}

int bassNote(Chord chord, int offset)
{
    int root = 36 + chordRoots[chord];
    if (root < 40)
        root += 12; // E2 to D#3
    return root + offset;
}

// Bass on channel B: eighth notes on a square, or a syncopated line on the sync-buzzer whose
// envelope period sweeps from one to two teeth per note period as each note goes on.
Voice bassVoice(const Bar& bar, int frameInBar, Shared& shared)
{
    Voice v;
    int step = frameInBar / framesPerStep;
    if (bar.bass == Bass::square) {
        static const int offsets[8] = {0, 0, 12, 0, 7, 0, 12, 7};
        static const int levels[12] = {14, 13, 13, 12, 12, 12, 11, 11, 11, 10, 10, 0};
        v.period = tonePeriod(bassNote(bar.chord, offsets[step / 2]));
        v.volume = levels[frameInBar % 12];
        v.tone = v.volume > 0;
    } else if (bar.bass == Bass::buzzer) {
        struct BuzzNote {
            int start, length, offset;
        };
        static const BuzzNote line[6] = {{0, 3, 0}, {3, 3, 0}, {6, 2, 12}, {8, 4, 0}, {12, 2, 7}, {14, 2, 12}};
        for (const BuzzNote& n : line) {
            if (step < n.start || step >= n.start + n.length)
                continue;
            int k = frameInBar - n.start * framesPerStep;
            int frames = n.length * framesPerStep;
            int period = tonePeriod(bassNote(bar.chord, n.offset));
            v.period = period;
            if (k == frames - 1)
                return v; // a breath between notes: volume 0
            v.volume = 16;
            // Envelope period = tone period / (16 x teeth), teeth rising 1.0 to 2.0.
            int teethMilli = 1000 + 1000 * k / frames;
            shared.envPeriod = std::max(1, period * 1000 / (16 * teethMilli));
            shared.buzzer = true;
            shared.buzzerTimer = buzzerTimer(period);
        }
    }
    return v;
}

// Arpeggio on channel C: the chord's three notes in turn, one per frame, plucked each sixteenth.
Voice arpVoice(const Bar& bar, int frameInBar)
{
    int root = 55 + (chordRoots[bar.chord] + 5) % 12; // G3 to F#4
    const int notes[3] = {root + 12, root + 12 + chordThirds[bar.chord], root + 19};
    static const int levels[6] = {10, 9, 8, 8, 7, 7};
    Voice v;
    v.period = tonePeriod(notes[frameInBar % 3]);
    v.volume = levels[frameInBar % framesPerStep];
    v.tone = true;
    return v;
}

enum DrumKind { noDrum, kick, snare, shortSnare, hat };

DrumKind drumAt(const Bar& bar, int step)
{
    if (bar.drums == Drums::hats)
        return (step % 4 == 2) ? hat : noDrum;
    if (bar.fill) {
        static const DrumKind roll[16] = {kick, noDrum, hat, noDrum, snare, noDrum, kick, noDrum,
                                          snare, noDrum, shortSnare, noDrum, shortSnare, shortSnare,
                                          shortSnare, shortSnare};
        return roll[step];
    }
    static const DrumKind beat[16] = {kick, noDrum, hat, noDrum, snare, noDrum, hat, noDrum,
                                      kick, noDrum, kick, noDrum, snare, noDrum, hat, hat};
    return beat[step];
}

// A drum takes channel C for its first frames; the arpeggio has the rest of the sixteenth.
// Kicks sweep the tone down, snares put noise over a tone, hats are short high noise. Where
// the envelope is free, kicks and snares decay on it (shape 0, restarted by the hit); where
// the sync-buzzer holds it, they decay by volume steps.
bool drumVoice(const Bar& bar, int frameInBar, Voice& v, Shared& shared)
{
    int step = frameInBar / framesPerStep;
    int k = frameInBar % framesPerStep;
    DrumKind kind = drumAt(bar, step);
    bool onEnvelope = bar.drums == Drums::envelope;
    switch (kind) {
    case noDrum:
        return false;
    case kick: {
        static const int periods[4] = {600, 1000, 1600, 2400};
        static const int levels[4] = {15, 14, 12, 10};
        if (k >= 4)
            return false;
        v.period = periods[k];
        v.tone = true;
        v.volume = onEnvelope ? 16 : levels[k];
        if (onEnvelope) {
            shared.envPeriod = 1000; // 128 ms decay
            if (k == 0)
                shared.envShape = 0;
        }
        return true;
    }
    case snare:
    case shortSnare: {
        static const int levels[5] = {15, 13, 11, 9, 6};
        int length = kind == snare ? 5 : 3;
        if (k >= length)
            return false;
        v.period = 350;
        v.tone = k == 0;
        v.noise = true;
        shared.noisePeriod = 6;
        v.volume = onEnvelope ? 16 : levels[k] - (kind == shortSnare ? 3 : 0);
        if (onEnvelope) {
            shared.envPeriod = kind == snare ? 1100 : 500;
            if (k == 0)
                shared.envShape = 0;
        }
        return true;
    }
    case hat: {
        static const int levels[2] = {9, 5};
        if (k >= 2)
            return false;
        v.noise = true;
        v.volume = levels[k];
        shared.noisePeriod = 3; // the fastest noise: periods below 3 stand still
        return true;
    }
    }
    return false;
}

void composeFrame(const Bar& bar, const std::vector<std::vector<Note>>& phrases, int frameInBar, ymu8* r)
{
    Shared shared;
    Voice a = leadVoice(bar, phrases, frameInBar, shared);
    Voice b = bassVoice(bar, frameInBar, shared);
    Voice cv;
    if (!drumVoice(bar, frameInBar, cv, shared))
        cv = arpVoice(bar, frameInBar);

    int mixer = 0x3F;
    const Voice* voices[3] = {&a, &b, &cv};
    for (int ch = 0; ch < 3; ++ch) {
        if (voices[ch]->tone)
            mixer &= ~(1 << ch);
        if (voices[ch]->noise)
            mixer &= ~(8 << ch);
    }
    r[0] = ymu8(a.period & 0xFF);
    r[1] = ymu8((a.period >> 8) & 0x0F);
    r[2] = ymu8(b.period & 0xFF);
    r[3] = ymu8((b.period >> 8) & 0x0F);
    r[4] = ymu8(cv.period & 0xFF);
    r[5] = ymu8((cv.period >> 8) & 0x0F);
    r[6] = ymu8(shared.noisePeriod & 0x1F);
    r[7] = ymu8(mixer);
    r[8] = ymu8(a.volume == 16 ? 0x10 : a.volume);
    r[9] = ymu8(b.volume == 16 ? 0x10 | shared.buzzerShape : b.volume);
    r[10] = ymu8(cv.volume == 16 ? 0x10 : cv.volume);
    r[11] = ymu8(shared.envPeriod & 0xFF);
    r[12] = ymu8((shared.envPeriod >> 8) & 0xFF);
    r[13] = ymu8(shared.envShape);
    r[14] = 0;
    r[15] = 0;
    // Slot 1 (bytes 1, 6, 14): SID square on channel A, its volume from byte 8.
    if (shared.sid && a.volume > 0) {
        r[1] |= 0x10;
        r[6] |= ymu8(shared.sidTimer.predivisorIndex << 5);
        r[14] = ymu8(shared.sidTimer.count);
    }
    // Slot 2 (bytes 3, 8, 15): sync-buzzer, its envelope shape from byte 9 (channel B).
    if (shared.buzzer) {
        r[3] |= 0xE0;
        r[8] |= ymu8(shared.buzzerTimer.predivisorIndex << 5);
        r[15] = ymu8(shared.buzzerTimer.count);
    }
}

} // namespace

std::vector<ymu8> composeEmbeddedSongFrames()
{
    std::vector<std::vector<Note>> phrases;
    for (int i = 0; i < phraseCount; ++i)
        phrases.push_back(parsePhrase(phraseTexts[i], phraseBars[i] * stepsPerBar));
    std::vector<Bar> bars = arrangement();
    std::vector<ymu8> frames(size_t(Layout::frameCount) * Layout::frameBytes);
    for (int f = 0; f < Layout::frameCount; ++f)
        composeFrame(bars[size_t(f / Layout::framesPerBar)], phrases, f % Layout::framesPerBar,
                     &frames[size_t(f) * Layout::frameBytes]);
    return frames;
}

std::vector<ymu8> writeEmbeddedSong()
{
    RegisterSong song;
    song.format = RegisterFormat::ym6;
    song.frames = composeEmbeddedSongFrames();
    song.loopStartFrame = ymu32(Layout::loopStartFrame);
    song.interleaved = true;
    song.chipClock = 2000000;
    song.frameRate = 50;
    song.title = embeddedSongTitle;
    song.author = embeddedSongAuthor;
    song.comment = embeddedSongComment;
    return writeRegisterSong(song);
}

std::vector<ymu8> packEmbeddedSong()
{
    std::vector<ymu8> song = writeEmbeddedSong();
    return ym::Lh5Packer::packArchive(song.data(), song.size(), embeddedSongMemberName);
}

} // namespace ym
