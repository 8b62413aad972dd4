#include "dataaccess/forms/FileDialogs.h"

#include "foundation/MsgDlg.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <vector>

using platform::Gbk;

namespace {

// The parts of a "description|patterns|..." filter. A bar can be the second byte of a GBK
// character, so the text is walked character by character.
std::vector<std::string> SplitFilter(const std::string& filter) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < filter.size(); i += GbkCharLength(filter, i)) {
    if (filter[i] == '|')
      parts.emplace_back();
    else
      parts.back().append(filter, i, GbkCharLength(filter, i));
  }
  return parts;
}

// The extension of the name's last part, from its last "." on, in lower case; empty when none.
std::string LowerExtension(const std::string& fileName) {
  size_t dot = std::string::npos;
  for (size_t i = 0; i < fileName.size(); i += GbkCharLength(fileName, i)) {
    if (fileName[i] == '/' || fileName[i] == '\\')
      dot = std::string::npos;
    else if (fileName[i] == '.')
      dot = i;
  }
  if (dot == std::string::npos) return {};
  return LowerAscii(fileName.substr(dot));
}

const TFileFormatInfo* RowOfName(const std::string& fileName) {
  return FileFormats().FindByExtension(LowerExtension(fileName));
}

bool FileExists(const std::string& fileName) {
  return QFileInfo::exists(QString::fromStdString(platform::GbkPathToLocal(fileName)));
}

// Runs a file dialog; false when the user cancels. On acceptance fileName receives the chosen
// name and filterIndex the 1-based index of the chosen filter entry.
bool RunFileDialog(QFileDialog::AcceptMode mode, const std::string& title,
                   const std::string& filter, std::string& fileName, int& filterIndex) {
  QFileDialog dialog(QApplication::activeWindow(), platform::ToQString(title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(mode);
  // The program reports a missing file and asks before overwriting itself, after the filter's
  // extension has been added to the name.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  const QStringList filters = QtFileFilters(filter);
  dialog.setNameFilters(filters);
  if (!fileName.empty()) {
    const QFileInfo initial(QString::fromStdString(platform::GbkPathToLocal(fileName)));
    if (initial.isAbsolute()) dialog.setDirectory(initial.absolutePath());
    dialog.selectFile(initial.fileName());
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  fileName = platform::FromQString(dialog.selectedFiles().first());
  filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  return true;
}

}  // namespace

std::string AddFilterExtension(int filterIndex, const std::string& filter,
                               const std::string& fileName) {
  const std::vector<std::string> parts = SplitFilter(filter);
  // The plain extensions ("*.htm" gives ".htm") of each entry's patterns; wildcard ones are left out.
  auto plainExtensions = [&parts](size_t patternPart) {
    std::vector<std::string> extensions;
    const std::string& patterns = parts[patternPart];
    for (size_t start = 0; start <= patterns.size();) {
      size_t end = patterns.find(';', start);
      if (end == std::string::npos) end = patterns.size();
      std::string pattern = patterns.substr(start, end - start);
      if (!pattern.empty() && pattern[0] == '*') pattern.erase(0, 1);
      if (!pattern.empty() && pattern.find('*') == std::string::npos) extensions.push_back(pattern);
      start = end + 1;
    }
    return extensions;
  };

  // A name that already carries the extension of any offered type keeps it, whichever entry is
  // selected: the user chose that type by typing it.
  const std::string own = LowerExtension(fileName);
  for (size_t part = 1; !own.empty() && part < parts.size(); part += 2)
    for (const std::string& extension : plainExtensions(part))
      if (own == LowerAscii(extension)) return fileName;

  const size_t patternPart = 2 * static_cast<size_t>(filterIndex) - 1;
  if (filterIndex < 1 || patternPart >= parts.size()) return fileName;
  const std::vector<std::string> chosen = plainExtensions(patternPart);
  return chosen.empty() ? fileName : fileName + chosen.front();
}

const TFileFormatInfo* SelectOpenFile(const std::string& title, uint32_t codeMask,
                                      std::string& fileName) {
  // A mask that names no format would leave only the all-files entry; it means every format.
  const uint32_t rows = (codeMask & ~uint32_t{1}) == 0 ? ~uint32_t{0} : codeMask;
  const std::string filter = FileFormats().BuildFileFilter(rows | 1, true);
  std::string chosen = fileName;
  int filterIndex = 0;
  if (!RunFileDialog(QFileDialog::AcceptOpen, title, filter, chosen, filterIndex)) return nullptr;
  fileName = AddFilterExtension(filterIndex, filter, chosen);
  if (FileExists(fileName)) return RowOfName(fileName);
  ShowMessageBox(Gbk("文件") + fileName + Gbk("不存在，请确定提供的文件路径和文件名称的正确性。"),
                 mtError, mbOK);
  fileName.clear();
  return nullptr;
}

const TFileFormatInfo* SelectSaveFile(const std::string& title, uint32_t codeMask,
                                      std::string& fileName) {
  const std::string filter = FileFormats().BuildFileFilter(codeMask, false);
  std::string chosen = fileName;
  int filterIndex = 0;
  if (!RunFileDialog(QFileDialog::AcceptSave, title, filter, chosen, filterIndex)) return nullptr;
  fileName = AddFilterExtension(filterIndex, filter, chosen);
  if (FileExists(fileName) &&
      ShowMessageBox(Gbk("文件") + fileName + Gbk("已经存在，要覆盖吗？"), mtWarning,
                     mbYes | mbNo) != mrYes) {
    fileName.clear();
    return nullptr;
  }
  if (!ChangeFileAttr(fileName, faReadOnly | faHidden, 1)) {
    fileName.clear();
    return nullptr;
  }
  return RowOfName(fileName);
}

std::string DefaultOutputFolder() {
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty()) documents = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
  return AddPathDelimiter(platform::FromQString(documents)) + "TORVA/";
}
