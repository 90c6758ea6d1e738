// The texts a story may show, prepared when it starts or is loaded, so that
// no frame of play renders a glyph afresh: the message windows (people,
// objects, Fion, the item notice), the events and credits, the item menu
// and the ranking; and the see-through looks of its windows and veils.
#include <cstring>
#include <string>

#include "frame/game_state.h"
#include "frame/stages.h"
#include "frame/text.h"
#include "platform/platform.h"
#include "story/events.h"

namespace vsp {

namespace {

// Appends one text slot (NUL-terminated within its size; empty slots and end
// markers add nothing).
template <std::size_t N>
void Add(std::string& to, const char (&slot)[N]) {
  if (slot[0] == 0 || static_cast<unsigned char>(slot[0]) == 0x9C) return;
  to.append(slot, strnlen(slot, N));
}

}  // namespace

void PrepareStoryTexts() {
  const GameRecords& r = G().rec;
  std::string talk;
  for (const NpcRecord& npc : r.npcs) {
    Add(talk, npc.name);
    for (const auto& chapter : npc.lines)
      for (const auto& page : chapter)
        for (const auto& line : page) Add(talk, line);
  }
  for (const TalkObject& object : r.talkObjects)
    for (const auto& line : object.lines) Add(talk, line);
  for (const auto& entry : r.companion.fionLines)
    for (const auto& line : entry) Add(talk, line);
  for (const EventText& text : r.eventTexts) {
    if (text.key == 0) continue;
    Add(talk, text.speaker);
    for (const auto& line : text.lines) Add(talk, line);
  }
  // The names plates, the item notices and the events' fixed lines.
  talk += Sjis(
      "フィオンある少年のメモ星の形をした宝石鍵状の何かひと組の鈴ジョセフの日記クローディアの日記"
      "レティーシアの日記を手に入れた0123456789");
  // The opening's guide to the keys and the "G:give up" hint (the events'
  // small font shares the message windows' glyphs).
  talk += GuideCharacters();
  talk += "G:give up";
  plat::PrepareText(talk.c_str(), r.storyImages.talkFont);
  // The credits' headings, and the floor and name labels over the play.
  plat::PrepareText(Sjis("Credit【Planning,Program,Graphic,Sound】【Sound Effect】【Font】"),
                    r.storyImages.eventFonts[1]);
  plat::PrepareText("Credit", r.storyImages.eventFonts[2]);
  plat::PrepareText("1F2FB1FB2FB3F", r.worldImages.floorLabelFont);
  plat::PrepareText(Sjis("フィオン"), r.worldImages.nameLabelFont);

  std::string items;
  for (const ItemText& text : r.itemTexts) {
    if (text.key == 0) continue;
    for (const auto& line : text.lines) Add(items, line);
  }
  plat::PrepareText(items.c_str(), r.frontEndImages.fontMenuSelected);
  plat::PrepareText(items.c_str(), r.frontEndImages.fontItemText);
  PrepareRankingTexts();
  PrepareItemMenuTexts();
  PrepareCreditTexts();
}

void PrepareStoryPictures() {
  const GameRecords& r = G().rec;
  // Drawn see-through over the play: the message windows' panel, and the
  // veils of the opening, the give-up prompt and the ranking.
  plat::SetBlend(plat::BlendAlpha, 150);
  plat::PrepareImage(120, 360, r.storyImages.talkBar);
  plat::PrepareImage(0, 0, r.frontEndImages.plainBackground);
  plat::PrepareImage(0, 0, r.rankingImages.veil);
  plat::SetBlend(plat::BlendNone, 0);
  // The item menu's pictures of the items not under the cursor.
  plat::SetBrightness(170, 170, 170);
  for (plat::ImageHandle icon : r.frontEndImages.itemIcons) plat::PrepareImage(0, 0, icon);
  plat::SetBrightness(255, 255, 255);
}

}  // namespace vsp
