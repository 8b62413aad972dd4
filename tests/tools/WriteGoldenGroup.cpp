// torva_golden_group 2004|2003 FOLDER: writes the golden data group of an older format, as the
// data-access tests build it byte by byte, into FOLDER, so that the program can be started on it
// (tests/app/xvfb/older-group-shots).
#include "support/Group2003Fixture.h"
#include "support/Group2004Fixture.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "2004") != 0 && std::strcmp(argv[1], "2003") != 0)) {
    std::fprintf(stderr, "usage: %s 2004|2003 FOLDER\n", argv[0]);
    return 2;
  }
  const std::map<std::string, std::string> files = std::strcmp(argv[1], "2004") == 0
                                                       ? fixtures::GoldenGroup2004().Files()
                                                       : fixtures::GoldenGroup2003().Files();
  const QDir folder(QString::fromLocal8Bit(argv[2]));
  if (!folder.mkpath(".")) {
    std::fprintf(stderr, "cannot make %s\n", argv[2]);
    return 1;
  }
  for (const auto& [name, bytes] : files) {
    QFile file(folder.filePath(QString::fromStdString(name)));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
      return 1;
    }
  }
  return 0;
}
