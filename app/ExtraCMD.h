#pragma once
// The edition's command plug-in. An edition may carry a shared object as its resource "COMMAND" of
// type "DLL"; the program writes it into its private work folder as "COMMAND.DLL", loads it, and
// asks its export "CreateCommanderObject" (no arguments) for the object that receives every
// front-page command the program itself does not know. The library stays loaded until the
// program ends.
//
// The object, as the plug-in lays it out (C layout, pointer-sized fields, x86-64 offsets):
//
//   offset  size  field
//   0       8     table of operations (TCommanderTable*)
//   8       8     MusicTimer: the music timer (QTimer*)
//   16      8     MediaPlayer: the player (TMediaDevice*)
//   24      8     OnNextMusic code: starts the next background tune; called with the next field
//   32      8     OnNextMusic object
//   40      8     FlashMovie: the front page's browser view (QWebEngineView*)
//
// The table of operations holds four entries: 0 frees the object, 1 and 2 are the plug-in's own,
// 3 is ExecuteCommand (the object, the command upper-cased as a NUL-terminated GBK text, the
// command's argument as the page sent it, NUL-terminated UTF-16). The program fills the four fields
// before every call.

#include <cstdint>
#include <memory>
#include <string>

extern "C" {

struct TCommander;

struct TCommanderTable {
  void (*Destroy)(TCommander* self);
  void* Reserved1;
  void* Reserved2;
  void (*ExecuteCommand)(TCommander* self, const char* command, const char16_t* args);
};

struct TCommander {
  const TCommanderTable* Table;
  void* MusicTimer;
  void* MediaPlayer;
  void (*OnNextMusicCode)(void* object);
  void* OnNextMusicObject;
  void* FlashMovie;
};

using TCreateCommanderObject = TCommander* (*)();

}  // extern "C"

static_assert(sizeof(void*) != 8 || (offsetof(TCommander, MusicTimer) == 8 &&
                                     offsetof(TCommander, OnNextMusicCode) == 24 &&
                                     offsetof(TCommander, FlashMovie) == 40),
              "the plug-in's object layout");

class QLibrary;

// A loaded plug-in library and the object it made. Unloading frees the object first.
struct TCommanderLibrary {
  ~TCommanderLibrary();
  std::unique_ptr<QLibrary> Library;
  TCommander* Object = nullptr;  // none when the library has no usable export
  // Frees the object (the library stays loaded).
  void FreeObject();
};

// Loads the library at path (a local file name) and makes its object; none when it cannot be
// loaded.
std::unique_ptr<TCommanderLibrary> LoadCommanderFrom(const std::string& localPath);

// The edition's plug-in: its resource written to the work folder and loaded (LoadCommander); none
// when the edition carries none.
std::unique_ptr<TCommanderLibrary> LoadCommander();
