// The story events: the opening, the control guide of the prologue, the
// monologue, the confrontation and the credits. The operations the main loop
// and the player update call are declared in frame/stages.h; these are
// shared by the event files and their tests.
#pragma once

#include <cstdint>
#include <string>

#include "frame/game_state.h"

namespace vsp {

extern const char* const kEventTextPath;   // dialogue, one record per text step
extern const char* const kCreditTextPath;  // the credit records

// Values of `cutsceneState`.
enum Cutscene : int {
  CutsceneNone = 0,
  CutsceneOpening = 1,
  CutsceneMonologue = 2,
  CutsceneConfrontation = 3,
  CutsceneCredits = 4,
};

// Character-layer codes of the guide markers in the prologue.
constexpr int kGuideEndMarker = 405;
constexpr int kGuideStepMarker = 406;

constexpr int kWakeLast = 281;       // the opening's animation clock runs 1..281
constexpr int kCreditFrames = 254;   // the ranking opens on this frame of the credits
constexpr int kCreditCycle = 253;    // the credit screen's clock runs 0..252
constexpr int kCreditFontLines = 5;  // lines of the font record the credit screen has room for
constexpr int kFadeFrames = 50;      // a fade-in lasts this many frames
constexpr int kEventTypedCap = 80;   // a pair of lines counts as shown after this many bytes

// Who speaks in a text step; it chooses the name plate's colour.
enum Speaker : int {
  SpeakerNone,
  SpeakerUnknown,  // the voice in the dark before the butler names himself
  SpeakerButler,
  SpeakerFion,
  SpeakerLetitia,
  SpeakerClaudia,
};

// One step of an event's script: a timed step lasts `frames` frames; a text
// step (frames 0) waits for the decide key.
struct EventStep {
  int frames;
  Speaker speaker;
};

// Steps of an event (0 for none) and one of them.
int EventStepCount(int event);
EventStep EventStepOf(int event, int step);

// Reads the dialogue and the credits into `eventTexts` (LoadEventAssets calls it).
void LoadEventTexts();
// The record of a key (100 * event + step, or kCreditKeyBase + n), or nullptr.
const EventText* FindEventText(int key);
// Renders the credit screen's texts ahead and keeps them, so that the
// credits' first frame, which shows them all at once, renders none.
void PrepareCreditTexts();
// Every line of the opening's guide to the keys, one after the other (for
// preparing their glyphs).
std::string GuideCharacters();

// Sets `cutsceneState` and prepares the event state for the new event.
void SwitchEvent(int event);

// ---- Shared by the event files ----

// Puts the player on her feet for a scripted scene: visible, with no jump,
// fall or transparency timer left over from play.
void StandPlayer(Character& c);

// Screen point of the player's position in the event camera, and the view.
struct EventView {
  float px, py;  // screen point of the player's position
  bool side;
  int axis;      // side view: 1 or 2
};
EventView EventCamera();
// Screen point of a world position relative to the player.
void EventScreenPoint(const EventView& v, float x, float y, float z, float& sx, float& sy);

// Actors the events animate, by counter slot.
enum EventActor : int { ActorEventPlayer = 0, ActorEventFion = 1, ActorEventLetitia = 2 };
// Advances or resets an actor's walk counter (56 frames a cycle, 28 running).
void AnimateActor(int actor, bool moving, bool running);
// Walk frame 0..3 of a counter (2 while standing).
int EventWalkFrame(int counter, bool running);

// Draws a 48-pixel actor picture centred on a world position, with the
// top-view shadow and brightness; alpha below 255 draws it see-through.
void DrawEventActor(const EventView& v, float x, float y, float z, ImageHandle picture, bool shadow,
                    int alpha, float shiftX = 0.0f, float shiftY = 0.0f);
// The player with her walk sheet (standing unless she walks), clinging
// ghosts and emote.
void DrawEventPlayer(const EventView& v, float shiftX = 0.0f, float shiftY = 0.0f);
// Fion with his sheet (or a stance frame when `stance` is 0..4) and emote.
void DrawEventFion(const EventView& v, int stance);
// "背景.png" over the whole screen with alpha 255 - 5 t, for t = 1..50.
void DrawFadeIn(int t);

// Confrontation (events_confrontation.cpp).
void ConfrontationFrame(int step, int t);  // the step's actions on its frame t
void EndConfrontation();                   // on to the credits
void DrawConfrontationActors(const EventView& v);

}  // namespace vsp
