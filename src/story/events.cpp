// The story events: their state machine with the skip prompt, the text steps
// and their window, the opening, the monologue, the credits, the control
// guide of the prologue, and the event dialogue file. The confrontation's
// staging lives in events_confrontation.cpp.
#include "story/events.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "fighter/fighter.h"
#include "frame/input.h"
#include "frame/sound_bank.h"
#include "frame/stages.h"
#include "frame/table_reader.h"
#include "frame/text.h"
#include "story/mobs.h"
#include "story/talk.h"
#include "world/world.h"

namespace vsp {

// Drives the story cutscenes one frame at a time. UpdateEvent reads the cutscene number from the
// story block and resets the shared EventState through SwitchEvent when that number changes. It
// then either handles the skip prompt or calls RunEventFrame, which runs the event's staging,
// advances the step timer or the typewriter, animates the actors and moves to the next step.
// DrawEvent follows the same branch for drawing. The opening, monologue and confrontation scripts
// are tables of steps: frames 0 is a text step, keyed event*100+step in the dialogue records that
// LoadEventTexts fills, and any other count is a timed step. The prologue's control guide advances
// on inputs and map markers, and its end clears the markers and starts the monologue.
const char* const kEventTextPath = "data/excel/event/イベント会話情報.txt";
const char* const kCreditTextPath = "data/excel/event/クレジット.txt";

namespace {

// ---------------------------------------------------------------------------
// The scripts: which steps wait for text and how long the timed ones last.

constexpr EventStep T(Speaker s) { return EventStep{0, s}; }
// T makes a text step (frames 0), held until the decide key ends its text; W makes a timed step of
// that many frames with no speaker.
constexpr EventStep W(int frames) { return EventStep{frames, SpeakerNone}; }

// Step 1, the 283-frame wait, is the wake-up that OpeningFrame and DrawOpening stage; the other
// five steps are text.
constexpr EventStep kOpening[] = {
    T(SpeakerUnknown), W(283), T(SpeakerUnknown), T(SpeakerUnknown), T(SpeakerButler), T(SpeakerButler),
};

// Eleven steps; MonologueFrame stages steps 0, 2, 5 and 7, and in step 2 (129 frames) the player
// walks only for the first 65.
constexpr EventStep kMonologue[] = {
    T(SpeakerFion), T(SpeakerFion), W(129), T(SpeakerFion), T(SpeakerFion), W(49),
    T(SpeakerFion), W(97),          T(SpeakerFion), T(SpeakerFion), T(SpeakerFion),
};

// The index comments matter because step numbers are used elsewhere, e.g. DrawEvent fades in at
// steps 0 and 20; the static_assert below keeps the count at 40.
constexpr EventStep kConfrontation[] = {
    W(53),              W(48),              T(SpeakerFion),     W(48),              // 0..3
    T(SpeakerLetitia),  T(SpeakerFion),     T(SpeakerLetitia),  W(24),              // 4..7
    W(48),              T(SpeakerLetitia),  T(SpeakerFion),     T(SpeakerLetitia),  // 8..11
    T(SpeakerFion),     W(24),              W(48),              T(SpeakerLetitia),  // 12..15
    T(SpeakerFion),     W(371),             W(96),              T(SpeakerLetitia),  // 16..19
    W(53),              T(SpeakerFion),     W(48),              T(SpeakerClaudia),  // 20..23
    W(64),              T(SpeakerFion),     T(SpeakerClaudia),  T(SpeakerFion),     // 24..27
    W(48),              T(SpeakerClaudia),  T(SpeakerFion),     W(48),              // 28..31
    T(SpeakerClaudia),  W(24),              T(SpeakerFion),     T(SpeakerClaudia),  // 32..35
    W(48),              T(SpeakerFion),     T(SpeakerClaudia),  W(84),              // 36..39
};
static_assert(std::size(kConfrontation) == 40);

// Short accessors for the game records, the shared event state and fighter 0, which every event
// treats as the player.
GameRecords& R() { return G().rec; }
EventState& Ev() { return G().rec.event; }
Character& Player() { return G().rec.fighters[0]; }

// Name plate colour by the script's speaker; any other speaker, including SpeakerNone, gets the
// pale default.
plat::Color SpeakerColour(Speaker s) {
  switch (s) {
    case SpeakerFion: return plat::MakeColor(250, 250, 150);
    case SpeakerLetitia: return plat::MakeColor(150, 150, 250);
    case SpeakerClaudia: return plat::MakeColor(250, 150, 150);
    default: return plat::MakeColor(250, 250, 200);
  }
}

// Indexes 0, 1 and 2 are the 20, 25 and 30 point faces made in LoadEventAssets; there is no range
// check.
FontHandle EventFont(int index) { return G().rec.storyImages.eventFonts[index]; }

// A negative handle draws nothing and never reaches the platform call.
void Stretch(float x1, float y1, float x2, float y2, ImageHandle h) {
  if (h >= 0) plat::DrawImageStretch(x1, y1, x2, y2, h, 1);
}

// ---------------------------------------------------------------------------
// Text steps

int LineLength(const char* line) {
  // A line beginning with the end-of-text byte counts as empty; any other length is capped at
  // kTextLineBytes-1, so the search stays inside the line buffer.
  if (static_cast<unsigned char>(line[0]) == kEndOfText) return 0;
  return static_cast<int>(strnlen(line, kTextLineBytes - 1));
}

// Lines A and B of the pair shown now ("" when the record has no such line).
void CurrentPair(const EventText* text, int page, const char*& a, const char*& b) {
  a = "";
  b = "";
  if (text == nullptr) return;
  if (page >= 0 && page < text->lineCount && page < kTextLinesPerPage) a = text->lines[page];
  if (page + 1 >= 0 && page + 1 < text->lineCount && page + 1 < kTextLinesPerPage) b = text->lines[page + 1];
}

// One frame of a text step: the decide key completes, turns the page or
// ends the step; otherwise the typewriter reveals a byte every second frame.
// Returns true when the step is over.
bool TextStepFrame(int key) {
  EventState& e = Ev();
  const EventText* text = FindEventText(key);
  if (Pressed(0, ActDecide)) {
    Consume(0, ActDecide);
    e.typed = 0;
    if (!e.pageDone) {
      e.pageDone = 1;
      return false;
    }
    e.pageDone = 0;
    e.textFrame = 0;
    PlaySe(SeTalkClick);
    if (text != nullptr && e.page + 2 < text->lineCount && e.page + 2 < kTextLinesPerPage) {
      e.page += 2;  // lines 3 and 4 of a four-line step
      return false;
    }
    e.page = 0;
    return true;
  }
  // Once the pair is complete, nothing changes until decide is pressed.
  if (e.pageDone) return false;
  // textFrame cycles 0..9 and a byte is revealed on each even value, so one byte every second
  // frame. For lines of 30 and 20 bytes, typed passes 50 after 102 frames.
  e.textFrame = (e.textFrame + 1) % 10;
  if (e.textFrame % 2 == 0) ++e.typed;
  const char *a, *b;
  CurrentPair(text, e.page, a, b);
  // The pair is done once typed passes the combined length or reaches kEventTypedCap. typed
  // returns to 0 and pageDone tells DrawEventWindow to show both lines whole.
  if (e.typed >= kEventTypedCap || e.typed > LineLength(a) + LineLength(b)) {
    e.typed = 0;
    e.pageDone = 1;
  }
  return false;
}

// Copies the first `bytes` bytes, clamped to 0..the line's length, into a stack buffer with its
// own terminator; LineLength's cap leaves room for that terminator.
void DrawPrefix(int x, int y, const char* line, int bytes) {
  const int n = std::clamp(bytes, 0, LineLength(line));
  if (n == 0) return;
  char buffer[kTextLineBytes];
  std::memcpy(buffer, line, static_cast<std::size_t>(n));
  buffer[n] = 0;
  plat::DrawText(x, y, buffer, plat::MakeColor(250, 250, 250), EventFont(0));
}

// The message window of the current text step: panel, frame, name plate and
// the pair of lines typed so far.
void DrawEventWindow(int event) {
  const EventState& e = Ev();
  const StoryImages& im = G().rec.storyImages;
  // The panel is drawn at alpha 150 so the scene shows through it; the frame on top is opaque.
  plat::SetBlend(plat::BlendAlpha, 150);
  if (im.talkBar >= 0) plat::DrawImage(120, 360, im.talkBar, 1);
  plat::SetBlend(plat::BlendNone, 0);
  if (im.talkFrame >= 0) plat::DrawImage(120, 360, im.talkFrame, 1);
  // Same key that RunEventFrame hands TextStepFrame, so the window and the typewriter read the
  // same record.
  const EventText* text = FindEventText(event * 100 + e.step);
  if (text == nullptr) return;
  // The plate appears only when the record has a speaker field ("-" leaves it empty); its colour
  // comes from the script's speaker, not from the text.
  if (text->speaker[0] != 0) {
    plat::DrawText(130, 370, text->speaker, SpeakerColour(EventStepOf(event, e.step).speaker), EventFont(0));
  }
  const char *a, *b;
  CurrentPair(text, e.page, a, b);
  if (e.pageDone) {
    DrawPrefix(130, 400, a, LineLength(a));
    DrawPrefix(130, 430, b, LineLength(b));
    return;
  }
  // While typing, A shows min(typed, its length) bytes and B the rest: with A at 30 bytes and
  // typed 36, all of A and 6 bytes of B.
  const int lengthA = LineLength(a);
  DrawPrefix(130, 400, a, std::min(e.typed, lengthA));
  if (e.typed > lengthA) DrawPrefix(130, 430, b, e.typed - lengthA);
}

// ---------------------------------------------------------------------------
// Starting, advancing and ending events

void FinishEvent(int event) {
  // The monologue turns side view off before play resumes, the confrontation hands over to
  // EndConfrontation, and the credits open the ranking. Any other event, the opening included,
  // simply returns to CutsceneNone.
  switch (event) {
    case CutsceneMonologue:
      Player().sideView = 0;
      SwitchEvent(CutsceneNone);
      break;
    case CutsceneConfrontation:
      EndConfrontation();
      break;
    case CutsceneCredits:
      Story().rankingOpen = 1;
      SwitchEvent(CutsceneNone);
      break;
    default:
      SwitchEvent(CutsceneNone);
      break;
  }
}

// The skip prompt's "Yes": the event ends at once. A skipped confrontation
// still leads to the credits; skipped credits lead straight to the ranking.
void SkipEvent(int event) {
  // The music is stopped here only on a skip; the timed end of the credits in RunEventFrame does
  // not stop it.
  if (event == CutsceneCredits) {
    StopSound(BgmStory);
    StopSound(BgmTitle);
  }
  FinishEvent(event);
}

void NextStep(int event) {
  EventState& e = Ev();
  // All per-step text state is cleared so the next step starts on an empty page.
  ++e.step;
  e.stepTimer = 0;
  e.page = 0;
  e.typed = 0;
  e.pageDone = 0;
  e.textFrame = 0;
  // Returning right after FinishEvent matters: SwitchEvent inside it has already replaced
  // EventState, and textActive must come from the new event's first step.
  if (e.step >= EventStepCount(event)) {
    FinishEvent(event);
    return;
  }
  e.textActive = EventStepOf(event, e.step).frames == 0;
}

// ---------------------------------------------------------------------------
// Opening: the voice in the dark, the wake-up, the butler's introduction.

// The player's picture while she wakes, chosen by the opening's clock.
ImageHandle WakePicture(int wake) {
  // wake 0 (before the clock starts or after it drops back) shows the up-right walk frame. Each
  // kIdle row covers frames up to its `last`: wake 70 is past 65 and within 79, so idle frame 4.
  // After 265 she shows the right-facing walk frame.
  const Character& c = Player();
  static constexpr struct {
    int last;
    int idle;
  } kIdle[] = {{49, 6}, {65, 5}, {79, 4}, {119, 1}, {143, 2}, {177, 3}, {201, 2}, {249, 1}, {265, 0}};
  if (wake == 0) return c.walkFrames[FacingUpRight][2];
  for (const auto& k : kIdle) {
    if (wake <= k.last) return c.idleFrames[k.idle];
  }
  return c.walkFrames[FacingRight][2];
}

void OpeningFrame(int step, int t) {
  EventState& e = Ev();
  // Only step 1, the wake-up, is staged. wakeTimer runs one ahead of the step timer and returns to
  // 0 once past kWakeLast, which turns the player up-right.
  if (step != 1) return;
  e.wakeTimer = t + 1 <= kWakeLast ? t + 1 : 0;
  if (e.wakeTimer == 0) Player().facing = FacingUpRight;
}

void DrawOpening() {
  const EventState& e = Ev();
  // Step 0, the voice in the dark, shows only the background image and the window, with no map or
  // actors.
  if (e.step == 0) {
    const ImageHandle bg = G().rec.storyImages.background;
    if (bg >= 0) plat::DrawImage(0, 0, bg, 0);
    DrawEventWindow(CutsceneOpening);
    return;
  }
  DrawScene();
  const EventView v = EventCamera();
  const Character& c = Player();
  plat::SetFilter(plat::FilterBilinear);
  // During the wake-up the player is drawn from WakePicture instead of her walk frames, and the
  // same clock drives the fade-in.
  if (e.step == 1) {
    DrawEventActor(v, c.x, c.y, c.z, WakePicture(e.wakeTimer), true, 255);
  } else {
    DrawEventPlayer(v);
  }
  // Brightness is reset before the overlays because DrawEventActor leaves it at 175 in top view.
  plat::SetBrightness(255, 255, 255);
  plat::SetFilter(plat::FilterNearest);
  if (e.step == 1) DrawFadeIn(e.wakeTimer);
  if (e.textActive) DrawEventWindow(CutsceneOpening);
}

// ---------------------------------------------------------------------------
// Monologue: Fion at the mansion, the player beside him.

void MonologueFrame(int step, int t) {
  EventState& e = Ev();
  Character& c = Player();
  Companion& f = G().rec.companion;
  // fadeTimer stops at kFadeFrames+1, where DrawFadeIn draws nothing.
  if (e.fadeTimer <= kFadeFrames) ++e.fadeTimer;
  // Movement flags are cleared each frame, so only a step that sets them this frame animates its
  // actor; Fion's emote shows only in step 2.
  c.moving = 0;
  f.moving = 0;
  f.running = 0;
  f.emote = step == 2 ? 1 : 0;
  switch (step) {
    // Step 0 is a text step, and for every one of its frames the player is held 48 units above
    // Fion, facing down, standing and in top view.
    case 0:
      c.x = f.x;
      c.y = f.y - 48.0f;
      c.z = f.z;
      c.facing = FacingDown;
      c.sideView = 0;
      c.sideAxis = 1;
      StandPlayer(c);
      f.facing = FacingRight;
      break;
    case 2:
      // For 65 frames the player walks down-right, moving 1/√2 on each axis, about 46 units per
      // axis in all, then turns left.
      if (t < 65) {
        const float d = 1.0f / std::sqrt(2.0f);
        c.facing = FacingDownRight;
        c.x += d;
        c.y += d;
        c.moving = 1;
      } else {
        c.facing = FacingLeft;
      }
      break;
    case 5:
      // At frame 48, the last of this 49-frame wait, the player switches to side view along axis
      // 1, pinned to her current cell and position and grounded.
      if (t == 48) {
        c.sideView = 1;
        c.sideAxis = 1;
        c.sliceX = CellOf(c.x);
        c.sliceY = CellOf(c.y);
        c.fixedX = c.x;
        c.fixedY = c.y;
        c.grounded = 1;
      }
      break;
    case 7:
      // Fion walks right one unit a frame for all 97 frames of step 7; the player's emote shows
      // from frame 48 until 96, and she turns right.
      f.x += 1.0f;
      f.facing = FacingRight;
      f.moving = 1;
      if (t == 48) {
        c.emote = 1;
        c.facing = FacingRight;
      }
      if (t == 96) c.emote = 0;
      break;
    default:
      break;
  }
}

// Depth key of an actor: later keys are nearer to the viewer.
float DepthKey(const EventView& v, float x, float y) {
  // In top view the key is y; in side view along axis 2 it is the negated x, and along the other
  // axis it is y.
  if (!v.side) return y;
  return v.axis == 2 ? -x : y;
}

void DrawMonologue() {
  const EventState& e = Ev();
  DrawScene();
  const EventView v = EventCamera();
  const Character& c = Player();
  const Companion& f = G().rec.companion;
  plat::SetFilter(plat::FilterBilinear);
  // The two keys are sorted ascending. The one equal to the player's own key draws the player and
  // the other draws Fion, so the nearer actor is drawn last; on equal keys the player goes first.
  float keys[2] = {DepthKey(v, c.x, c.y), DepthKey(v, f.x, f.y)};
  const float playerKey = keys[0];
  SortAscending(2, keys);
  bool playerDrawn = false, fionDrawn = false;
  for (const float k : keys) {
    if (!playerDrawn && k == playerKey) {
      DrawEventPlayer(v);
      playerDrawn = true;
    } else if (!fionDrawn) {
      DrawEventFion(v, -1);
      fionDrawn = true;
    }
  }
  plat::SetBrightness(255, 255, 255);
  plat::SetFilter(plat::FilterNearest);
  DrawFadeIn(e.fadeTimer);
  if (e.textActive) DrawEventWindow(CutsceneMonologue);
}

// ---------------------------------------------------------------------------
// Credits

// The credit screen's texts, each where it stands, in its colour and font:
// the title, three headings, the team's and the sounds' lines and the fonts'.
constexpr int kCreditTexts = 6 + kCreditFontLines;
// One credit entry: position, text, colour and font.
struct CreditText {
  int x, y;
  const char* text;
  plat::Color colour;
  FontHandle font;
};

// Fills `out` in draw order and returns the count. The team line and the font block appear only
// when their records exist, while the sound line falls back to fixed text. kCreditTexts is the
// maximum: six fixed slots plus kCreditFontLines.
int CreditTexts(CreditText (&out)[kCreditTexts]) {
  int n = 0;
  out[n++] = {260, 30, "Credit", plat::MakeColor(150, 250, 250), EventFont(2)};
  out[n++] = {60, 130, Sjis("【Planning,Program,Graphic,Sound】"), plat::MakeColor(250, 150, 150), EventFont(1)};
  if (const EventText* team = FindEventText(kCreditKeyBase + 1); team != nullptr && team->lineCount > 0) {
    out[n++] = {250, 180, team->lines[0], plat::MakeColor(150, 150, 250), EventFont(0)};
  }
  out[n++] = {200, 250, Sjis("【Sound Effect】"), plat::MakeColor(150, 250, 150), EventFont(1)};
  const EventText* sound = FindEventText(kCreditKeyBase + 2);
  const char* soundLine = sound != nullptr && sound->lineCount > 0 ? sound->lines[0] : "Partially free materials";
  out[n++] = {160, 300, soundLine, plat::MakeColor(250, 250, 250), EventFont(0)};
  // The typefaces and their authors, as their licences ask.
  if (const EventText* fonts = FindEventText(kCreditKeyBase + 3); fonts != nullptr && fonts->lineCount > 0) {
    out[n++] = {250, 336, Sjis("【Font】"), plat::MakeColor(250, 250, 150), EventFont(1)};
    for (int i = 0; i < std::min(fonts->lineCount, kCreditFontLines); ++i) {
      const char* line = fonts->lines[i];
      const int width = plat::TextWidth(line, static_cast<int>(std::strlen(line)), EventFont(0));
      // Each font line is centred on the screen width but placed no further left than x 8, and the
      // lines are stacked 22 apart from y 368.
      out[n++] = {std::max(8, (plat::kScreenWidth - width) / 2), 368 + 22 * i, line, plat::MakeColor(250, 250, 250),
                  EventFont(0)};
    }
  }
  return n;
}

void DrawCredits() {
  EventState& e = Ev();
  const int t = e.creditTimer;
  // Alpha rises by 2 a frame to 252 at t 126, then 509-2t falls: 255 at t 127, 1 at t 254, then 0
  // until the timer wraps.
  const int alpha = std::clamp(t <= 126 ? 2 * t : 509 - 2 * t, 0, 255);
  plat::SetBlend(plat::BlendAlpha, alpha);
  CreditText texts[kCreditTexts];
  const int n = CreditTexts(texts);
  for (int i = 0; i < n; ++i) plat::DrawText(texts[i].x, texts[i].y, texts[i].text, texts[i].colour, texts[i].font);
  plat::SetBlend(plat::BlendNone, 0);
  // creditTimer drives only the fade and wraps at kCreditCycle; the event's length is counted by
  // creditFrame in RunEventFrame.
  e.creditTimer = (t + 1) % kCreditCycle;
}

// ---------------------------------------------------------------------------
// The skip prompt

void SkipPromptInput(int event) {
  EventState& e = Ev();
  // Left or right toggles between Yes and No; both keys are consumed together.
  if (Pressed(0, ActLeft) || Pressed(0, ActRight)) {
    Consume(0, ActLeft);
    Consume(0, ActRight);
    e.skipYes = !e.skipYes;
    PlaySe(SeCursor);
  }
  // Jump or shield cancels: the prompt closes and the cursor returns to No.
  if (Pressed(0, ActJump) || Pressed(0, ActShield)) {
    Consume(0, ActJump);
    Consume(0, ActShield);
    e.skipOpen = 0;
    e.skipYes = 0;
    PlaySe(SeCancel);
    return;
  }
  // Decide closes the prompt in every case, but skips only when Yes is highlighted; on No the
  // event simply carries on.
  if (Pressed(0, ActDecide)) {
    Consume(0, ActDecide);
    e.skipOpen = 0;
    if (e.skipYes) {
      e.skipYes = 0;
      PlaySe(SeDecide);
      SkipEvent(event);
    }
  }
}

void DrawSkipPrompt() {
  const EventState& e = Ev();
  // Dims the whole 640 by 480 screen with the background image at alpha 150. The highlighted
  // choice uses the larger font and the brighter colour.
  plat::SetBlend(plat::BlendAlpha, 150);
  Stretch(0.0f, 0.0f, 640.0f, 480.0f, G().rec.storyImages.background);
  plat::SetBlend(plat::BlendNone, 0);
  plat::DrawText(130, 100, Sjis("Want to skip movie？"), plat::MakeColor(250, 250, 250), EventFont(1));
  if (e.skipYes) {
    plat::DrawText(180, 200, "Yes", plat::MakeColor(200, 200, 250), EventFont(1));
    plat::DrawText(380, 200, "No", plat::MakeColor(200, 150, 150), EventFont(0));
  } else {
    plat::DrawText(180, 200, "Yes", plat::MakeColor(150, 150, 200), EventFont(0));
    plat::DrawText(380, 200, "No", plat::MakeColor(250, 200, 200), EventFont(1));
  }
}

// One frame of the current event's script.
void RunEventFrame(int event) {
  EventState& e = Ev();
  // The credits have no step table: they last kCreditFrames frames, counted by creditFrame, and
  // then finish.
  if (event == CutsceneCredits) {
    if (++e.creditFrame >= kCreditFrames) {
      e.creditFrame = 0;
      FinishEvent(CutsceneCredits);
    }
    return;
  }
  // A step outside the script finishes the event instead of reading a table.
  if (e.step < 0 || e.step >= EventStepCount(event)) {
    FinishEvent(event);
    return;
  }
  const EventStep step = EventStepOf(event, e.step);
  e.textActive = step.frames == 0;
  // Staging sees the timer before the increment, so a timed step of N frames is staged for t
  // 0..N-1.
  const int t = e.stepTimer;
  switch (event) {
    case CutsceneOpening: OpeningFrame(e.step, t); break;
    case CutsceneMonologue: MonologueFrame(e.step, t); break;
    case CutsceneConfrontation: ConfrontationFrame(e.step, t); break;
    default: break;
  }
  ++e.stepTimer;
  // A timed step ends when its frame count is reached; a text step ends when TextStepFrame says
  // so.
  const bool done = step.frames > 0 ? e.stepTimer >= step.frames : TextStepFrame(event * 100 + e.step);

  const GameRecords& r = R();
  // Animation counters update after staging so they see this frame's moving flags; Letitia's flag
  // comes from her mob slot.
  AnimateActor(ActorEventPlayer, r.fighters[0].moving != 0, false);
  AnimateActor(ActorEventFion, r.companion.moving != 0, r.companion.running != 0);
  AnimateActor(ActorEventLetitia, r.mobs[kLetitiaMobSlot].moving != 0, false);

  // The step advances only after all of the above, so the next step's staging starts on the next
  // frame.
  if (done) NextStep(event);
}

// Whether one of the 64 codes at `codes` is a guide marker.
bool AnyGuideMarker64(const std::int16_t* codes) {
#ifdef __SSE2__
  // Compares eight 16-bit codes per unaligned load against both markers and ORs the matches; a
  // non-zero movemask means some lane matched. Exactly 64 codes are read from `codes`.
  const __m128i end = _mm_set1_epi16(kGuideEndMarker), step = _mm_set1_epi16(kGuideStepMarker);
  __m128i hit = _mm_setzero_si128();
  for (int i = 0; i < 64; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + i));
    hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi16(v, end), _mm_cmpeq_epi16(v, step)));
  }
  return _mm_movemask_epi8(hit) != 0;
#else
  for (int i = 0; i < 64; ++i)
    if (codes[i] == kGuideEndMarker || codes[i] == kGuideStepMarker) return true;
  return false;
#endif
}

// Stops the prologue and resets the guide, removes every remaining guide marker from the character
// layer, starts the story loop and switches to the monologue.
void EndPrologue() {
  StoryStateBlock& s = Story();
  Character& c = Player();
  s.prologueActive = 0;
  c.guideStep = 0;
  // The guide's markers go, in cell order; runs of 64 cells without one are
  // passed over with one vector test.
  const std::int16_t* objects = R().map.characterLayer.data();
  constexpr int kRun = 64;
  // The runs must cover the layer exactly, leaving no tail of cells unchecked.
  static_assert(kCellCount % kRun == 0);
  for (int first = 0; first < kCellCount; first += kRun) {
    if (!AnyGuideMarker64(objects + first)) continue;
    for (int k = first; k < first + kRun; ++k) {
      // Removal goes through WriteLayerCode rather than the read-only pointer.
      if (objects[k] == kGuideEndMarker || objects[k] == kGuideStepMarker) WriteLayerCode(LayerCharacter, k, 0);
    }
  }
  PlayLoop(BgmStory);
  SwitchEvent(CutsceneMonologue);
}

}  // namespace

// Builds the same list as DrawCredits and hands each text to the platform ahead of time. It reads
// credit records and fonts, so it needs LoadEventAssets first.
void PrepareCreditTexts() {
  CreditText texts[kCreditTexts];
  const int n = CreditTexts(texts);
  for (int i = 0; i < n; ++i) plat::PrepareTextDraw(texts[i].text, texts[i].colour, texts[i].font);
}

// Clears transparency, jump and fall state and the first jump speed, leaving the player standing
// on the ground for staging.
void StandPlayer(Character& c) {
  c.transparent = 0;
  c.transparencyTimer = 0;
  c.grounded = 1;
  c.jumping = 0;
  c.fallDepth = 0;
  c.fallTimer = 0;
  G().rec.jump.jumpSpeed[0] = 0.0f;
}

// ---------------------------------------------------------------------------
// Scripts

int EventStepCount(int event) {
  // The credits and any unknown event have no steps.
  switch (event) {
    case CutsceneOpening: return static_cast<int>(std::size(kOpening));
    case CutsceneMonologue: return static_cast<int>(std::size(kMonologue));
    case CutsceneConfrontation: return static_cast<int>(std::size(kConfrontation));
    default: return 0;
  }
}

EventStep EventStepOf(int event, int step) {
  // A step out of range gives a text step with no speaker. Only the confrontation can reach the
  // default branch in range, since any other event counts 0 steps.
  if (step < 0 || step >= EventStepCount(event)) return EventStep{0, SpeakerNone};
  switch (event) {
    case CutsceneOpening: return kOpening[step];
    case CutsceneMonologue: return kMonologue[step];
    default: return kConfrontation[step];
  }
}

// ---------------------------------------------------------------------------
// The dialogue and credit files

void LoadEventTexts() {
  // Every slot is cleared first; both files then share the kEventTexts slots, and a record that
  // finds no free slot is dropped.
  EventText* texts = R().eventTexts;
  for (int i = 0; i < kEventTexts; ++i) texts[i] = EventText{};
  int used = 0;

  // Reads one file; `keyOf` turns a record's key field into the stored key
  // and `hasSpeaker` says whether a plate line follows it.
  auto read = [&](const char* path, int keyBase, bool hasSpeaker) {
    EventText* current = nullptr;
    ReadTextTable(
        path,
        [&](int index, const TextField& field) {
          // Field 0 starts a record. A key that does not parse to a positive number leaves current
          // null, so the whole record is skipped. A stored key already present reuses and clears
          // that slot.
          if (index == 0) {
            current = nullptr;
            const int key = std::atoi(field.text);
            if (key <= 0) return;
            const int stored = keyBase + key;
            for (int i = 0; i < used; ++i) {
              if (texts[i].key == stored) current = &texts[i];  // a repeated key replaces the record
            }
            if (current == nullptr && used < kEventTexts) current = &texts[used++];
            if (current == nullptr) return;
            *current = EventText{};
            current->key = stored;
            return;
          }
          if (current == nullptr) return;
          // "-" means no name plate; any other name is cut by SjisPrefix to fit kTextLineBytes-1
          // bytes before copying.
          if (hasSpeaker && index == 1) {
            if (std::strcmp(field.text, "-") != 0) {
              const std::size_t n = SjisPrefix(field.text, kTextLineBytes - 1);
              std::memcpy(current->speaker, field.text, n);
              current->speaker[n] = 0;
            }
            return;
          }
          const int line = index - (hasSpeaker ? 2 : 1);
          if (line < 0 || line >= kTextLinesPerPage) return;
          char fitted[kTextLineBytes];
          CopyLine(current->lines[line], FitTalkLine(field, fitted, path));
          current->lineCount = std::max(current->lineCount, line + 1);
        },
        [&](int, bool) {
          // At a record's end, end markers are written after its lineCount lines, which LineLength
          // then reads as empty.
          if (current != nullptr) WriteEndMarkers(current->lines, kTextLinesPerPage, current->lineCount);
          current = nullptr;
        });
  };
  // The dialogue file keeps its keys and has a speaker field; credit keys are offset by
  // kCreditKeyBase and have none.
  read(kEventTextPath, 0, true);
  read(kCreditTextPath, kCreditKeyBase, false);
}

const EventText* FindEventText(int key) {
  // Non-positive keys never match, so a cleared slot is never returned; the search is linear over
  // every slot.
  if (key <= 0) return nullptr;
  for (const EventText& t : R().eventTexts) {
    if (t.key == key) return &t;
  }
  return nullptr;
}

void LoadEventAssets() {
  StoryImages& im = R().storyImages;
  im.background = plat::LoadImage("data/graphics/background/背景.png");
  im.talkBar = plat::LoadImage("data/graphics/mob/台詞バー.png");
  im.talkFrame = plat::LoadImage("data/graphics/mob/台詞外枠.png");
  im.shadow = plat::LoadImage("data/graphics/effect/影.png");
  plat::LoadCutImage("data/graphics/effect/アイコン総合.png", 24, 4, 6, 16, 16, im.emoteIcons);
  plat::LoadCutImage("data/graphics/mob/妹総合.png", 32, 4, 8, 48, 48, im.letitiaSheet);
  plat::LoadCutImage("data/graphics/mob/妹構え総合.png", 3, 3, 1, 48, 48, im.letitiaStance);
  plat::LoadCutImage("data/graphics/character/フィオン構え総合.png", 5, 5, 1, 48, 48, im.fionStance);
  const char* face = Sjis("きろ字");
  im.eventFonts[0] = plat::CreateFont(face, 20, 7, plat::FontAntialiasEdge);
  im.eventFonts[1] = plat::CreateFont(face, 25, 8, plat::FontAntialiasEdge);
  im.eventFonts[2] = plat::CreateFont(face, 30, 8, plat::FontAntialiasEdge);
  // Texts load last, after the fonts and pictures.
  LoadEventTexts();
}

// ---------------------------------------------------------------------------
// Event state

void SwitchEvent(int event) {
  // Everything is reset except wakeTimer, which carries over unless the new event is the opening.
  // A stance of -1 is outside 0..4, so DrawEventFion uses the walk sheet. textActive comes from
  // step 0 so the window is right on the very first draw. Writing cutsceneState keeps
  // UpdateEvent's running check in agreement.
  EventState& e = Ev();
  const std::int32_t wake = e.wakeTimer;
  e = EventState{};
  e.running = event;
  e.wakeTimer = event == CutsceneOpening ? 0 : wake;
  e.fionStance = -1;
  e.letitiaStance = -1;
  e.textActive = EventStepCount(event) > 0 && EventStepOf(event, 0).frames == 0;
  Story().cutsceneState = event;
  // An event shows its own window: whatever was open in play closes.
  if (event > 0) CloseMessageWindows();
}

EventView EventCamera() {
  const Character& p = Player();
  // By default the player sits at screen centre, 320 by 240.
  EventView v{320.0f, 240.0f, p.sideView != 0, p.sideAxis == 2 ? 2 : 1};
  // Near the map's near edge the camera point equals the player's coordinate, pinning the map's
  // edge to the screen's. Near the far edge the point is shifted by map size minus screen size:
  // horizontally h-1280, so h 1800 gives 520.
  const float h = v.side && v.axis == 2 ? p.y : p.x;
  if (h / kCellSize < 6.7f) v.px = h;
  else if (h / kCellSize > 33.3f) v.px = h - 1920.0f + 640.0f;
  if (!v.side) {
    if (p.y / kCellSize < 5.0f) v.py = p.y;
    else if (p.y / kCellSize > 35.0f) v.py = p.y - 1920.0f + 480.0f;
  } else {
    if (p.z / kCellSize < 5.0f) v.py = p.z;
    else if (p.z / kCellSize > 15.0f) v.py = p.z - 960.0f + 480.0f;
  }
  return v;
}

// Places a point relative to the player, offset by the camera point. Side view uses y along axis 2
// and x otherwise across, with z down the screen.
void EventScreenPoint(const EventView& v, float x, float y, float z, float& sx, float& sy) {
  const Character& p = Player();
  if (!v.side) {
    sx = v.px + (x - p.x);
    sy = v.py + (y - p.y);
  } else {
    sx = v.px + (v.axis == 2 ? y - p.y : x - p.x);
    sy = v.py + (z - p.z);
  }
}

void AnimateActor(int actor, bool moving, bool running) {
  // Only actors 0..3 have counters.
  if (actor < 0 || actor >= 4) return;
  std::int32_t& counter = Ev().animCounter[actor];
  const int period = running && moving ? 28 : 56;
  // A stopped actor resets to 0. A moving one counts 0..period and wraps, with period 28 running
  // and 56 walking; EventWalkFrame passes the same period to WalkFrame.
  if (!moving) counter = 0;
  else counter = counter < period ? counter + 1 : 0;
}

int EventWalkFrame(int counter, bool running) { return WalkFrame(counter, running ? 28 : 56); }

// Draws a 48 by 48 picture centred on the point. Only in top view does it set brightness 175 and
// draw the shadow, spanning from 19 above to 29 below the point. Alpha below 255 blends the
// picture.
void DrawEventActor(const EventView& v, float x, float y, float z, ImageHandle picture, bool shadow, int alpha,
                    float shiftX, float shiftY) {
  float sx, sy;
  EventScreenPoint(v, x, y, z, sx, sy);
  sx += shiftX;
  sy += shiftY;
  if (!v.side) {
    plat::SetBrightness(175, 175, 175);
    if (shadow) {
      plat::SetBlend(plat::BlendAlpha, 200);
      Stretch(sx - 24.0f, sy - 19.0f, sx + 24.0f, sy + 29.0f, G().rec.storyImages.shadow);
    }
  }
  if (alpha < 255) plat::SetBlend(plat::BlendAlpha, alpha);
  else plat::SetBlend(plat::BlendNone, 0);
  Stretch(sx - 24.0f, sy - 24.0f, sx + 24.0f, sy + 24.0f, picture);
  plat::SetBlend(plat::BlendNone, 0);
}

void DrawEventPlayer(const EventView& v, float shiftX, float shiftY) {
  const Character& c = Player();
  // A facing outside 0..7 falls back to 0. A transparent player is drawn at alpha 150 with no
  // shadow.
  const int facing = c.facing >= 0 && c.facing < 8 ? c.facing : 0;
  const ImageHandle picture = c.walkFrames[facing][EventWalkFrame(Ev().animCounter[ActorEventPlayer], false)];
  const bool transparent = c.transparent != 0;
  DrawEventActor(v, c.x, c.y, c.z, picture, !transparent, transparent ? 150 : 255, shiftX, shiftY);
  float sx, sy;
  EventScreenPoint(v, c.x, c.y, c.z, sx, sy);
  // Ghosts and the emote are placed at the top-left of the same 48 by 48 square.
  const float left = sx + shiftX - 24.0f, top = sy + shiftY - 24.0f;
  DrawClingingGhosts(c.clinging, left, top, 1.0f);
  DrawPlayerEmote(0, left, top, 1.0f);
}

void DrawEventFion(const EventView& v, int stance) {
  GameRecords& r = R();
  const Companion& f = r.companion;
  ImageHandle picture = -1;
  // Stance 0..4 picks a stance picture. Any other value uses the walk sheet: four frames per
  // facing row, turned for axis-2 side view, and the running cadence only while actually moving.
  if (stance >= 0 && stance < 5) {
    picture = r.storyImages.fionStance[stance];
  } else {
    const int facing = f.facing >= 0 && f.facing < 8 ? f.facing : 0;
    const int row = v.side && v.axis == 2 ? TurnedRow(facing) : facing;
    const bool running = f.running && f.moving;
    picture = r.storyImages.fionSheet[row * 4 + EventWalkFrame(Ev().animCounter[ActorEventFion], running)];
  }
  DrawEventActor(v, f.x, f.y, f.z, picture, true, 255);
  float sx, sy;
  EventScreenPoint(v, f.x, f.y, f.z, sx, sy);
  DrawEmoteIcon(f.emote, Ev().emoteCounter[ActorEventFion], sx - 24.0f, sy - 24.0f, 1.0f);
}

void DrawFadeIn(int t) {
  // Covers the screen with the background at alpha 255-5t for t 1..kFadeFrames: t 1 gives 250, t
  // 51 gives 0; nothing is drawn at t 0.
  if (t < 1 || t > kFadeFrames) return;
  plat::SetBlend(plat::BlendAlpha, 255 - 5 * t);
  Stretch(0.0f, 0.0f, 640.0f, 480.0f, G().rec.storyImages.background);
  plat::SetBlend(plat::BlendNone, 0);
}

// ---------------------------------------------------------------------------
// The main loop's event operations

void UpdateEvent() {
  StoryStateBlock& s = Story();
  const int event = s.cutsceneState;
  if (event <= 0) return;
  EventState& e = Ev();
  // Catches a cutsceneState changed elsewhere and resets the event state before its first frame.
  if (e.running != event) SwitchEvent(event);
  if (e.skipOpen) {
    SkipPromptInput(event);
  } else {
    RunEventFrame(event);
    // Pause opens the prompt only if the event is still running after this frame's script, with No
    // selected.
    if (s.cutsceneState > 0 && Pressed(0, ActPause)) {
      Consume(0, ActPause);
      Ev().skipOpen = 1;
      Ev().skipYes = 0;
      PlaySe(SeOpen);
    }
  }
  // Play time runs again from the end of an event (the prologue's time is
  // not counted).
  if (s.cutsceneState == 0 && !s.prologueActive) s.playTimeBase = plat::NowMicros();
}

void DrawEvent() {
  const int event = Story().cutsceneState;
  if (event <= 0) return;
  if (Ev().skipOpen) {
    DrawSkipPrompt();
    return;
  }
  switch (event) {
    case CutsceneOpening: DrawOpening(); break;
    case CutsceneMonologue: DrawMonologue(); break;
    // The confrontation draws inline, fading in from the step timer at steps 0 and 20.
    case CutsceneConfrontation: {
      const EventState& e = Ev();
      DrawScene();
      const EventView v = EventCamera();
      plat::SetFilter(plat::FilterBilinear);
      DrawConfrontationActors(v);
      plat::SetBrightness(255, 255, 255);
      plat::SetFilter(plat::FilterNearest);
      if (e.step == 0 || e.step == 20) DrawFadeIn(e.stepTimer);
      if (e.textActive) DrawEventWindow(CutsceneConfrontation);
      break;
    }
    case CutsceneCredits: DrawCredits(); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// The control guide of the prologue

void UpdateGuide() {
  StoryStateBlock& s = Story();
  if (!s.prologueActive) return;
  Character& c = Player();
  const int pad = 0;
  switch (c.guideStep) {
    // Step 0 needs run held together with any direction; step 1 needs change view; step 2 waits
    // for talking; step 4 needs a jump in side view.
    case 0:
      if (Held(pad, ActRun) &&
          (Held(pad, ActUp) || Held(pad, ActDown) || Held(pad, ActLeft) || Held(pad, ActRight))) {
        c.guideStep = 1;
      }
      break;
    case 1:
      if (Pressed(pad, ActChangeView)) c.guideStep = 2;
      break;
    case 2:
      if (c.talking) c.guideStep = 3;
      break;
    case 4:
      if (c.sideView && Pressed(pad, ActJump)) c.guideStep = 5;
      break;
    default:
      break;  // 3 and 5 advance in the player update (pause and item menu), 6 on a marker
  }
  // A step marker under the player advances the guide one step and is erased, so it counts once;
  // an end marker sets -1.
  const int column = CellOf(c.x), row = CellOf(c.y), level = CellOf(c.z);
  const int code = CharacterCode(column, row, level);
  if (code == kGuideStepMarker) {
    ++c.guideStep;
    SetCharacterCode(column, row, level, 0);
  } else if (code == kGuideEndMarker) {
    c.guideStep = -1;
  }
  // The prologue ends on -1, or at any step when a transparent player in side view presses down.
  if (c.guideStep == -1 || (c.sideView && c.transparent && Pressed(pad, ActDown))) EndPrologue();
}

// The opening's guide to the keys: the lines of each step, where they stand.
struct GuideLine {
  // One line of guide text for a guide step, with its position.
  int step, x, y;
  const char* utf8;
};
// Step 6 has no lines and step 7 has two.
constexpr GuideLine kGuideLines[] = {
    {0, 130, 400, "↑→↓←：Move + LShift:Run"},
    {1, 130, 400, "Z:視点の切替(Change view)"},
    {2, 130, 400, "D:決定、調べる(Decide)"},  // once she shows she has something to examine
    {3, 130, 400, "F:Pause Menu"},
    {4, 130, 400, "サイドビュー時に(at side view) + A:Jump"},
    {5, 130, 400, "C:Item Menu"},
    {7, 10, 400, "S:透明化(Transparent)サイドビューの時透明中に↓:落下"},
    {7, 50, 430, "While transparent at side view + ↓:Fall"},
};

void DrawGuide() {
  if (!Story().prologueActive) return;
  const Character& c = Player();
  // The guide hides while the player is talking or an item notice shows.
  if (c.talking || c.itemNotice) return;
  const plat::Color white = plat::MakeColor(250, 250, 250);
  const FontHandle font = EventFont(0);
  for (const GuideLine& line : kGuideLines) {
    // Step 2's line shows only while the player has an emote.
    if (line.step != c.guideStep || (line.step == 2 && c.emote == 0)) continue;
    plat::DrawText(line.x, line.y, Sjis(line.utf8), white, font);
  }
}

// Joins every guide line, after Sjis conversion, into one string in table order.
std::string GuideCharacters() {
  std::string all;
  for (const GuideLine& line : kGuideLines) all += Sjis(line.utf8);
  return all;
}

}  // namespace vsp
