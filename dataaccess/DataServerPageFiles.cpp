// Page files and the highlight files that go beside them.
#include "dataaccess/DataServer.h"

#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"

#include <filesystem>

namespace {

// The highlight file's frame around the hit lines. Its lines end with CR LF.
constexpr const char* kHighlightHead = "<xml>\r\n  <body units=characters>\r\n    <highlight>\r\n";
constexpr const char* kHighlightTail = "    </highlight>\r\n  </body>\r\n</xml>\r\n";

}  // namespace

void TDataServer::ExportFormatFile(int32_t n, TSearchList*, const std::string& fileName,
                                   std::string& name) {
  std::string folder;
  SplitGbkPath(fileName, folder, name);
  if (!folder.empty()) {
    std::error_code error;
    std::filesystem::create_directories(platform::GbkPathToLocal(folder), error);
  } else if (!SystemParam.WorkDir.empty()) {
    DeleteFiles(SystemParam.WorkDir, "*.PDF", false);
    DeleteFiles(SystemParam.WorkDir, "*.XML", false);
  }
  // An empty name would tell the caller that nothing was written.
  if (name.empty()) name = std::to_string(n);
}

bool TDataServer::WriteHighlightFile(const std::string& path, const TFormatIndex& page,
                                     TSearchList* search) {
  TGaiYaoItemValues ids;
  GetFormatValueIds(page, ids);
  ids[gyZiShu - 1].clear();  // a number about the page, not a value shown in its text
  return WriteTextHighlightFile(path, ids, search, page.Name);
}

bool TDataServer::WriteTextHighlightFile(const std::string& path, const TGaiYaoItemValues& ids,
                                         TSearchList* search, const std::string& text) {
  const uint8_t style = SystemParam.HighlightStyle;
  if ((style != 1 && style != 2) || !search || search->Conditions.empty()) return true;
  // Marking clears the marks of the terms it finds; the caller's search may be in the middle of
  // marking an item and keeps its own.
  TSearchList marking = *search;
  MarkAllSearchTerms(&marking);
  TPointList hits;
  MarkItemHits(FullTextItem, ids, &marking, text, true, hits);
  std::string lines;
  for (const THitRange& hit : hits)
    if (style == 2 || hit.Mark != 0)
      lines += FormatString("      <loc pg=0 pos=%d len=%d>\r\n",
                            {int64_t{hit.Start} - 1, int64_t{hit.Length}});
  if (lines.empty()) return true;
  const std::string file = kHighlightHead + lines + kHighlightTail;
  TBufferStream out(1, std::make_shared<std::vector<uint8_t>>(file.begin(), file.end()));
  return out.SaveToFile(path + ".XML", btNone);
}
