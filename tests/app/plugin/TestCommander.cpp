// A command plug-in as an edition ships one: it keeps the last command it received, with its
// argument and whether the program had filled the object's fields before the call.
#include "app/ExtraCMD.h"

#include <string>

namespace {

struct TRecordingCommander : TCommander {
  std::string Command;
  std::u16string Args;
  bool FieldsFilled = false;
  int Calls = 0;
};

void Destroy(TCommander* self) { delete static_cast<TRecordingCommander*>(self); }

void ExecuteCommand(TCommander* self, const char* command, const char16_t* args) {
  auto* recorder = static_cast<TRecordingCommander*>(self);
  recorder->Command = command;
  recorder->Args = args;
  recorder->FieldsFilled = self->MusicTimer && self->MediaPlayer && self->OnNextMusicCode && self->OnNextMusicObject;
  ++recorder->Calls;
}

const TCommanderTable kTable = {&Destroy, nullptr, nullptr, &ExecuteCommand};

}  // namespace

extern "C" __attribute__((visibility("default"))) TCommander* CreateCommanderObject() {
  auto* object = new TRecordingCommander();
  object->Table = &kTable;
  object->MusicTimer = object->MediaPlayer = object->OnNextMusicObject = object->FlashMovie = nullptr;
  object->OnNextMusicCode = nullptr;
  return object;
}

// What the test reads back: the last command, its argument as UTF-8, whether the fields were set.
extern "C" __attribute__((visibility("default"))) int TestCommanderLastCall(TCommander* self, const char** command,
                                                                            const char16_t** args, int* fieldsFilled) {
  auto* recorder = static_cast<TRecordingCommander*>(self);
  *command = recorder->Command.c_str();
  *args = recorder->Args.c_str();
  *fieldsFilled = recorder->FieldsFilled ? 1 : 0;
  return recorder->Calls;
}
