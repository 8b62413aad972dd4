// torva_old_edition 1998|magazine FOLDER: writes the folder of an older edition as the converter
// tests build it byte by byte (the first newspaper's 1998 disc in good order, without the damage
// the converter tests add, or the magazine's disk 2), so that the program can be shown converting
// it (tests/app/xvfb/add-data-run).
#include "production/oldeditions/OldEditionFolders.h"

#include <QDir>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  const bool paper = argc == 3 && std::strcmp(argv[1], "1998") == 0;
  if (argc != 3 || (!paper && std::strcmp(argv[1], "magazine") != 0)) {
    std::fprintf(stderr, "usage: %s 1998|magazine FOLDER\n", argv[0]);
    return 2;
  }
  if (!QDir().mkpath(QString::fromLocal8Bit(argv[2]))) {
    std::fprintf(stderr, "cannot make %s\n", argv[2]);
    return 1;
  }
  const std::string folder = QDir(QString::fromLocal8Bit(argv[2])).absolutePath().toStdString() + "/";
  if (paper)
    oldfix::BuildIntact1998Edition(folder);
  else
    oldfix::BuildMagazineDisk(folder);
  return 0;
}
