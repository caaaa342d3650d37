#pragma once
// The main window takes files dropped onto it or its logger tree (local
// file URLs; other URLs are ignored) and hands them to DropFiles.
class TfMarvekMain;

void InstallFileDrop(TfMarvekMain& Main);
