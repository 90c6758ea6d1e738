/*
 * Loads every sound of kSoundTable into the game state's sound array, each at the slot given by
 * its id, and gives the two groups their volumes by the table's music flag. Play, loop, stop and
 * query all read those handles through G().sounds, so LoadSoundBank must run before any of them.
 * Each volume setter stores its percentage in the game state and pushes it to every sound of its
 * group only.
 */
#include "frame/sound_bank.h"

#include "platform/platform.h"

namespace vsp {

const SoundEntry kSoundTable[kSoundCount] = {
    {BgmStory, "data/sound/bgm/貴方と私とお星様.ogg", true},
    {BgmTitle, "data/sound/bgm/外へ.ogg", true},
    {SeCursor, "data/sound/se/クリック音.ogg", false},
    {SeDecide, "data/sound/se/クリック音２.ogg", false},
    {SeOpen, "data/sound/se/クリック音3.ogg", false},
    {SeAdjust, "data/sound/se/クリック音4.ogg", false},
    {SeCancel, "data/sound/se/キャンセル音.ogg", false},
    {SeHandgun, "data/sound/se/拳銃音.ogg", false},
    {SeItemGet, "data/sound/se/アイテム獲得音.ogg", false},
    {SeWeaponGet, "data/sound/se/武器獲得音.ogg", false},
    {SeMemoGet, "data/sound/se/メモ入手音.ogg", false},
    {SeDoor, "data/sound/se/ドア.ogg", false},
    {SeStepCarpet, "data/sound/se/絨毯足音.ogg", false},
    {SeDoorRattle, "data/sound/se/ドアがちゃがちゃ.ogg", false},
    {SeTalkClick, "data/sound/se/会話クリック音.ogg", false},
    {SeStepFloorShoes, "data/sound/se/床足音革靴.ogg", false},
    {SeStepBasementShoes, "data/sound/se/地下足音革靴.ogg", false},
    {SePotBreak, "data/sound/se/壷割れる音.ogg", false},
    {SeTurretTurn, "data/sound/se/銃座回転音.ogg", false},
    {SeNoticed, "data/sound/se/気付いた時の音.ogg", false},
    {SeGhostWallGone, "data/sound/se/霊壁消滅音.ogg", false},
    {SeBell, "data/sound/se/鈴の音.ogg", false},
    {SeAttach, "data/sound/se/付着音.ogg", false},
    {SeFleeScream, "data/sound/se/逃走時の悲鳴音.ogg", false},
    {SeQuestion, "data/sound/se/疑問音.ogg", false},
    {SeCeilingLoop, "data/sound/se/つり天井音.ogg", false},
    {SeDoorLock, "data/sound/se/ドアロック音.ogg", false},
    {SeTransparentOn, "data/sound/se/透明化音始まり.ogg", false},
    {SeTransparentOff, "data/sound/se/透明化音終わり.ogg", false},
    {SeLever, "data/sound/se/レバー音.ogg", false},
    {SeFlame, "data/sound/se/炎音.ogg", false},
    {SeFlameLoop, "data/sound/se/継続炎音.ogg", false},
    {SeFloorSwitch, "data/sound/se/床スイッチ音.ogg", false},
    {SeBarsOpen, "data/sound/se/鉄格子開く音.ogg", false},
    {SeRepelled, "data/sound/se/弾かれた音.ogg", false},
    {SeDeath, "data/sound/se/死亡音.ogg", false},
    {SeGhostSong, "data/sound/se/俺たちゃ幽霊.ogg", false},
};

void LoadSoundBank() {
  GameState& g = G();
  // The slot comes from each entry's id, not its position, so the table's order sets only the
  // loading order.
  for (const SoundEntry& e : kSoundTable) g.sounds[e.id] = plat::LoadSound(e.path, 3);
  // The stored volumes are applied only after every handle exists, so each loaded sound gets one.
  SetBgmVolume(g.bgmVolume);
  SetSeVolume(g.seVolume);
}

void SetBgmVolume(int percent) {
  GameState& g = G();
  g.bgmVolume = percent;
  for (const SoundEntry& e : kSoundTable) {
    // Example: 50 percent becomes 50 * 255 / 100 = 127 after truncation; effect sounds keep their
    // volume.
    if (e.music) plat::SetSoundVolume(VolumeFromPercent(percent), g.sounds[e.id]);
  }
}

void SetSeVolume(int percent) {
  GameState& g = G();
  g.seVolume = percent;
  for (const SoundEntry& e : kSoundTable) {
    if (!e.music) plat::SetSoundVolume(VolumeFromPercent(percent), g.sounds[e.id]);
  }
}

void PlayStoryMusic() { PlayLoop(BgmStory); }
void PlayTitleMusic() { PlayLoop(BgmTitle); }

// Only these four are stopped; effects started by PlaySe are left to finish.
void StopAllLoops() {
  StopSound(BgmStory);
  StopSound(BgmTitle);
  StopSound(SeCeilingLoop);
  StopSound(SeFlameLoop);
}

void PlaySe(SoundId id) { plat::PlaySound(G().sounds[id], plat::PlayOnce, 1); }
void PlayLoop(SoundId id) { plat::PlaySound(G().sounds[id], plat::PlayLoop, 1); }
void StopSound(SoundId id) { plat::StopSound(G().sounds[id]); }
// Only a platform result of exactly 1 counts as playing.
bool SoundPlaying(SoundId id) { return plat::IsSoundPlaying(G().sounds[id]) == 1; }

}  // namespace vsp
