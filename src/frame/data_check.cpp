/*
 * Decides at start-up whether the game can run and ends the run on a damaged save or score file.
 * FoldersInWorkingDirectory builds the folders for a run in the working directory, and
 * CheckGameData then checks them in order: a data root was found, its data folder is not empty
 * unless the archive is there, and the four required files exist. Each failure shows one message
 * box and returns false. ReportDamagedFile shuts the platform down and sets a flag that
 * EndingOnDamagedFile reports until ClearDamagedFileEnding resets it.
 */
#include "frame/data_check.h"

#include <filesystem>
#include <string>
#include <vector>

#include "frame/file_io.h"
#include "frame/stages.h"
#include "frame/text.h"
#include "platform/platform.h"

namespace vsp {

namespace {

constexpr const char* kDataFolder = "data";
constexpr const char* kDataArchive = "data.dom";

bool gEndingOnDamagedFile = false;

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  // The separator goes only between items: {"a", "b"} gives "a, b", and an empty list gives "".
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

void ReportMissing(const char* text, const std::string& note) {
  plat::MessageBox(Sjis("データ読み込みエラー"), Sjis(text), note.c_str());
}

}  // namespace

plat::GameFolders FoldersInWorkingDirectory() {
  namespace fs = std::filesystem;
  std::error_code ec;
  plat::GameFolders f;
  const fs::path here = fs::current_path(ec);
  f.searched.push_back((here / kDataFolder).string());
  // When neither the folder nor the archive exists, dataRoot stays empty, which CheckGameData
  // reports as the data not being found.
  if (fs::is_directory(kDataFolder, ec) || fs::is_regular_file(kDataArchive, ec)) f.dataRoot = here.string();
  f.userRoot = here.string();
  f.portable = true;
  return f;
}

bool CheckGameData(const plat::GameFolders& folders) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (folders.dataRoot.empty()) {
    ReportMissing("ゲームのデータフォルダが見つかりません。\nゲームを終了します。",
                  "探した場所: " + Joined(folders.searched) + "\nゲームを入れ直してください。");
    return false;
  }
  const fs::path root = folders.dataRoot;
  const bool archive = fs::is_regular_file(root / kDataArchive, ec);
  // With the error_code overload, a data folder that cannot be read counts as not empty, so it
  // falls through to the per-file check below.
  if (!archive && fs::is_empty(root / kDataFolder, ec)) {
    ReportMissing("ゲームのデータフォルダが空です。\nゲームを終了します。",
                  "フォルダ: " + (root / kDataFolder).lexically_normal().string() + "\nゲームを入れ直してください。");
    return false;
  }
  std::vector<std::string> missing;
  for (const char* path : {kMapLayerPath, kRoadLayerPath, kCharacterLayerPath, kInitialCharacterPath}) {
    // A negative size means the file was found neither loose nor in the archive.
    if (plat::FileSize(path) < 0) missing.push_back((root / path).lexically_normal().string());
  }
  if (missing.empty()) return true;
  std::string looked = (root / kDataFolder).lexically_normal().string();
  if (archive) looked += ", " + (root / kDataArchive).lexically_normal().string();
  ReportMissing(
      "ゲームに必要なファイルが見つかりません。\nゲームを終了します。",
      "見つからないファイル: " + Joined(missing) + "\n探した場所: " + looked + "\nゲームを入れ直してください。");
  return false;
}

void ReportDamagedFile(const char* path, const char* advice) {
  const std::string note = "ファイル: " + FullPath(path) + "\n" + advice;
  plat::MessageBox(Sjis("セーブデータ改竄エラー"),
                   Sjis("セーブデータ内に不正な値を発見しました。\nゲームを終了します。"), note.c_str());
  plat::Shutdown();
  gEndingOnDamagedFile = true;
}

bool EndingOnDamagedFile() { return gEndingOnDamagedFile; }

void ClearDamagedFileEnding() { gEndingOnDamagedFile = false; }

}  // namespace vsp
