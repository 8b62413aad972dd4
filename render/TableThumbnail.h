#pragma once
// The data readers make a table's thumbnail by drawing the stored table (TDataServer::MakeThumbnail);
// the drawing is this library's. The program installs it at start-up, before any list is drawn.

// Sets TableThumbnailPainter to the stored-table drawing of TabDraw.h (no search hits).
void InstallTableThumbnailPainter();
