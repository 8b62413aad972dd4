// torva_helpdata_tool OUTPUT SOURCE...: writes the program's help data from its source text (see
// HelpData.h). Every topic that a link names and every named entry that a topic includes must
// exist; otherwise nothing is written and the build stops with the reason.
#include "tools/HelpData.h"

#include "platform/AtomicFile.h"
#include "platform/GbkText.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT SOURCE...\n", argv[0]);
    return 2;
  }
  std::vector<QString> sources(argv + 2, argv + argc);
  std::sort(sources.begin(), sources.end());  // chapters in file-name order
  THelpData data;
  data.RootCaption = platform::Gbk("系统帮助");
  std::string error;
  for (const QString& name : sources) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "%s: cannot be read\n", qPrintable(name));
      return 1;
    }
    const QByteArray text = file.readAll();
    if (!ParseHelpSource(std::string_view(text.constData(), static_cast<size_t>(text.size())),
                         QFileInfo(name).fileName().toStdString(), data, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  if (!CheckHelpReferences(data, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const TByteList bytes = WriteHelpData(data);
  const QString output = QString::fromLocal8Bit(argv[1]);
  QFileInfo(output).dir().mkpath(".");
  return platform::SaveFileAtomically(output, QByteArrayView(bytes.data(),
                                                         static_cast<qsizetype>(bytes.size())))
             ? 0
             : 1;
}
