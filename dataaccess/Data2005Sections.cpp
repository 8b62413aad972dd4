// Section items of a 2005 group: the kinds every stored format shares, and page-image regions
// with the files chained into the group's volumes.
#include "dataaccess/Data2005.h"

#include "dataaccess/Data2005Format.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"

#include <algorithm>
#include <filesystem>

namespace fmt = data2005;

namespace {

std::string Extension(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

}  // namespace

// Kind 8, a page-image region, follows the items every format shares (see ReadRegion); other kinds
// carry no data.
bool TData2005::ReadSectionItem(TStream& stream, TSectionItem& item, bool& kept,
                                TSectionSource& source) {
  kept = false;
  if (!ReadCommonSectionItem(stream, item, source)) return false;
  if (item.Kind == skFormat) {
    auto region = std::make_unique<TFormatSection>();
    if (!ReadRegion(stream, *region, source)) return false;
    item.Section = std::move(region);
  }
  kept = item.Kind == skBlankLines ? item.BlankLines() != 0
                                   : !std::holds_alternative<std::monostate>(item.Section);
  return true;
}

// Page-image region: i32 offset and i32 block count of its file, chained into the volume of the
// item being read; string file name; string text (one paragraph per line); four i32 region
// values; i32 n and n section items of its own. The file is copied into the work folder under
// the group id in eight hexadecimal digits and the stored name, once.
bool TData2005::ReadRegion(TStream& stream, TFormatSection& region, TSectionSource& source) {
  int32_t offset = 0, blocks = 0, count = 0;
  std::string stored;
  if (!stream.ReadI32(offset) || !stream.ReadI32(blocks) || !stream.ReadString(stored) ||
      !stream.ReadString(region.Text))
    return false;
  for (auto& value : region.Region)
    if (!stream.ReadI32(value)) return false;
  if (!stream.ReadI32(count) || !ReadSectionList(stream, count, region.Sections, source)) return false;

  region.Text = MapGroupTags(region.Text);
  const TMarkupUnits& units = MarkupUnits();
  size_t start = 0;
  while (start <= region.Text.size()) {
    size_t end = region.Text.find('\n', start);
    if (end == std::string::npos) end = region.Text.size();
    std::string line = region.Text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    TParagraphSection paragraph;
    paragraph.Width = static_cast<float>(MarkupTextWidth(line, 1, units));
    paragraph.Height = static_cast<float>(MarkupTextHeight(line));
    paragraph.Text = std::move(line);
    region.Paragraphs.push_back(std::move(paragraph));
    start = end + 1;
  }

  const std::string name = BareFileName(stored);
  if (name.empty()) return true;
  region.FileName = CardinalToRadix(static_cast<uint32_t>(Header.GroupId), 8, '0', 16) + name;
  region.Extension = Extension(name);
  const std::string folder = SystemParam.WorkDir;
  if (folder.empty() || offset <= 0 || blocks <= 0) return true;
  const std::string path = AddPathDelimiter(folder) + region.FileName;
  std::error_code error;
  if (std::filesystem::exists(platform::GbkPathToLocal(path), error)) return true;  // copied already
  if (source.Kind < 0) {
    if (listFile_) WriteChainedFile(*listFile_, offset, blocks, path);
  } else {
    ReadChainedFile(static_cast<TArticleState>(source.Kind), source.Record, offset, blocks, path);
  }
  return true;
}
