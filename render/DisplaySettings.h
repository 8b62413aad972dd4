#pragma once
// The display settings that the HTML writers and the table drawer follow on the calling thread. On
// the user-interface thread they are the program's own (SystemParam); a job's worker follows the
// copy its job took on the user-interface thread before it started, for as long as a
// TDisplaySettingsScope of its own stands, so that it never reads the program's settings while
// they may change.

#include "foundation/StructureSettings.h"

const TSystemParam& DisplaySettings();

class TDisplaySettingsScope {
 public:
  // settings must outlive the scope.
  explicit TDisplaySettingsScope(const TSystemParam& settings);
  ~TDisplaySettingsScope();
  TDisplaySettingsScope(const TDisplaySettingsScope&) = delete;
  TDisplaySettingsScope& operator=(const TDisplaySettingsScope&) = delete;

 private:
  const TSystemParam* outer_;
};
