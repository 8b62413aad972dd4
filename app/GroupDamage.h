#pragma once
// Tells the user which data group could not be read. A damaged group otherwise shows only empty
// list cells and blank pages: the first read that meets its damage, on any thread, has a box name
// the group once per run, on the interface thread after the read is over (never from inside the
// painting of a list).

// Has the readers tell the damage they meet (GroupDamageReport) to the user.
void InstallGroupDamageReport();
