#pragma once
// What the tests of written pages look at: the files a page names, and the files a folder holds
// with their modification times (to see which ones a second run wrote again).

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <string>
#include <vector>

namespace page_files {

// The values of every src="..." and background="..." attribute, in order.
inline std::vector<std::string> References(const std::string& html) {
  std::vector<std::string> names;
  for (const std::string attribute : {" src=\"", " background=\""}) {
    for (size_t at = html.find(attribute); at != std::string::npos; at = html.find(attribute, at + 1)) {
      const size_t start = at + attribute.size();
      names.push_back(html.substr(start, html.find('"', start) - start));
    }
  }
  return names;
}

// Every file under the folder (relative path -> modification time).
inline std::map<std::string, QDateTime> Files(const std::string& folder) {
  std::map<std::string, QDateTime> files;
  const QString root = QString::fromStdString(folder);
  QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    files[path.mid(root.size()).toStdString()] = QFileInfo(path).lastModified();
  }
  return files;
}

// Sets every file's modification time back to the year 2001, so that any later write shows.
inline void AgeFiles(const std::string& folder) {
  const QDateTime old(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
  for (const auto& [name, time] : Files(folder)) {
    QFile file(QString::fromStdString(folder + name));
    if (file.open(QIODevice::ReadWrite)) file.setFileTime(old, QFileDevice::FileModificationTime);
  }
}

}  // namespace page_files
