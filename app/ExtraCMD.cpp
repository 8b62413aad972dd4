// Loading the edition's command plug-in.
#include "app/ExtraCMD.h"

#include "foundation/StructureSettings.h"
#include "foundation/WinShell.h"
#include "platform/GbkText.h"

#include <QLibrary>

TCommanderLibrary::~TCommanderLibrary() {
  // The object goes first: its Destroy function lies in the library's code, which is gone after
  // the unload.
  FreeObject();
  if (Library) Library->unload();
}

void TCommanderLibrary::FreeObject() {
  if (Object && Object->Table && Object->Table->Destroy) Object->Table->Destroy(Object);
  // Clearing the pointer makes a second call, such as the destructor's, do nothing.
  Object = nullptr;
}

std::unique_ptr<TCommanderLibrary> LoadCommanderFrom(const std::string& localPath) {
  auto loaded = std::make_unique<TCommanderLibrary>();
  loaded->Library = std::make_unique<QLibrary>(QString::fromStdString(localPath));
  if (!loaded->Library->load()) return nullptr;
  // A library without the export is still returned, with Object left null, so callers must test
  // Object as well as the result.
  if (auto create = reinterpret_cast<TCreateCommanderObject>(loaded->Library->resolve("CreateCommanderObject")))
    loaded->Object = create();
  return loaded;
}

std::unique_ptr<TCommanderLibrary> LoadCommander() {
  if (!ResourceExists("COMMAND", "DLL") || !ExtractResource("COMMAND", "DLL")) return nullptr;
  return LoadCommanderFrom(platform::GbkPathToLocal(SystemParam.WorkDir + "COMMAND.DLL"));
}
