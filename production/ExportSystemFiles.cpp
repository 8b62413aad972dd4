// The program's own files beside an exported group, so that its folder becomes a complete system.
#include "dataaccess/DataInfo.h"
#include "foundation/GbkIniFile.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"
#include "production/ExportGroup.h"

#include <algorithm>
#include <stdexcept>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using platform::Gbk;

namespace {

const char* const kProgramFiles[] = {"TORVA.CFG",   "AR40CHS.EXE", "AR50CHS.EXE",
                                     "AR60CHS.EXE", "AR70CHS.EXE", "AUTORUN.INF"};

// A file name from the settings that may join the output folder: relative, without "..".
bool StaysInside(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos) return false;
  std::string local = platform::GbkPathToLocal(name);
  std::replace(local.begin(), local.end(), '\\', '/');
  for (const auto& part : fs::path(local))
    if (part == "..") return false;
  return true;
}

struct TCopyEntry {
  std::string Source;  // GBK
  std::string Name;    // relative to the output folder, GBK
};

}  // namespace

void TDeriveJob::CopyProgramFiles() {
  Total = 0;
  ShowStep(dsSystemFiles);
  std::vector<TCopyEntry> files;
  const auto exists = [](const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(platform::GbkPathToLocal(path), ec);
  };
  if (!Snapshot.MusicList.empty()) {
    // The new system's settings: no installed groups of this machine, the music that goes along.
    try {
      TGbkIniFile ini;
      ini.LoadFromFile(OutputFolder + "TORVA.INI");
      const std::string data = Gbk("数据"), music = Gbk("音乐");
      for (const std::string& key : ini.ReadSection(data)) ini.DeleteKey(data, key);
      for (const std::string& line : Snapshot.MusicList) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string file = line.substr(equals + 1);
        const std::string name = Snapshot.MusicFolder + file;
        const std::string source = ResolveProgramPath(name, Snapshot.ProgramFolder);
        // A name that would lead out of the output folder is not copied.
        if (!StaysInside(name) || !exists(source)) continue;
        ini.WriteString(music, line.substr(0, equals), file);
        files.push_back({source, name});
      }
      if (!ini.SaveToFile(StagingFolder + "TORVA.INI")) throw std::runtime_error("save");
    } catch (const std::exception&) {
      AddMessage(Gbk("创建配置文件错误:TORVA.INI"));
    }
  }
  std::vector<std::string> names(std::begin(kProgramFiles), std::end(kProgramFiles));
  names.push_back(Snapshot.ProgramFile);
  for (const std::string& name : names)
    if (!name.empty() && exists(Snapshot.ProgramFolder + name))
      files.push_back({Snapshot.ProgramFolder + name, name});
  std::error_code ec;
  for (const TCopyEntry& file : files) Total += int64_t(fs::file_size(platform::GbkPathToLocal(file.Source), ec));
  ShowStep(dsSystemFiles);

  std::vector<char> buffer(1 << 20);
  for (const TCopyEntry& file : files) {
    if (Cancelled()) return;
    const fs::path target = platform::GbkPathToLocal(StagingFolder + file.Name);
    fs::create_directories(target.parent_path(), ec);
    std::ifstream in(platform::GbkPathToLocal(file.Source), std::ios::binary);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    bool ok = in && out;
    while (ok && !Cancelled() && (in.read(buffer.data(), std::streamsize(buffer.size())) || in.gcount() > 0)) {
      ok = bool(out.write(buffer.data(), in.gcount()));
      Advance(int(in.gcount()));
    }
    out.close();
    if (!ok || !out) {
      AddMessage(Gbk("复制文件错误:") + file.Name);
      continue;
    }
    // A copy of a read-only file on a disc stays writable in the new system.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    if (ec) AddMessage(Gbk("设置文件属性错误:") + file.Name);
  }
}
