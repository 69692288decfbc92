// Process privileges.
#pragma once

// Nothing the suite creates is opened to other users: files and folders keep the access list their
// folder gives them, and the application data folders get their own (Appdatafolderutil.h).

// Enables, one by one, every privilege of the process token that the setup programs may need
// (shutdown, backup, restore, ...); single failures are ignored. False when the token cannot be opened.
bool enablePrivileges();
