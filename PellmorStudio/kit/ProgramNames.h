#pragma once
// The program's names. Its settings and data folders are named "PellmorStudio" (organisation and application
// name; kept, so a user's settings are found again); every window and alert shows "Pellmor Studio", the name
// the user knows. Set once at start, before the first preference is read.

inline constexpr const char* programFolderName = "PellmorStudio";
inline constexpr const char* programDisplayName = "Pellmor Studio";

void nameProgram();
