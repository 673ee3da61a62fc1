// Names for save RAM backups that never replace an earlier one: the card's first
// game and the time, "TETRIS-20260314-093005.sav".
#pragma once

#include <chrono>
#include <ctime>
#include <string>

namespace cartivo {

// "<title>-YYYYMMDD-HHMMSS.sav" for the local time `local`. The title is made
// safe as a file name (GameFileName); an empty title gives "card".
std::string DatedSaveName(const std::string& title, const std::tm& local);
std::string DatedSaveName(const std::string& title, std::chrono::system_clock::time_point when);

// The dated name in `folder` ("" for the current folder) that names no file
// there yet: the name itself, else "...-HHMMSS-2.sav", "-3", ... The folder is
// part of what is returned unless it is "".
std::string UnusedDatedSaveName(const std::string& folder, const std::string& title,
                                std::chrono::system_clock::time_point when);

// Takes the dated name in `folder` for a backup about to be written: creates the
// file empty and exclusively (support/atomic_output.h, ReserveOutputName), moving on
// to "-2", "-3", ... while a name is taken, so that two runs at once never get the
// same one. Returns the name taken, with `error` 0; or the name that could not be
// made, with `error` the reason (an errno value).
std::string TakeDatedSaveName(const std::string& folder, const std::string& title,
                              std::chrono::system_clock::time_point when, int& error);

}  // namespace cartivo
