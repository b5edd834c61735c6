#pragma once
// Levels of the player's own on the real gameplay screen: tested from the editor or played from
// My levels, and back to where they came from when the level is left or won.
#include <string>

#include "board/LevelData.h"

enum class OwnLevelReturn { Editor, MyLevels };

// Plays the level (with its solution and hint mask) on the gameplay screen; myLevelsIndex is its
// place in My levels (a win marks it there), or -1.
void PlayOwnLevel(const LevelConfig& level, OwnLevelReturn back, int myLevelsIndex);
// A level opened from a code (the command line, the page's ?level=): played at once as the
// player's own; leaving it asks whether to keep it in My levels, unless it is kept already.
void OpenCodeLevel(const LevelConfig& level);
// What stands in a level number's place for a level of the player's own: its name.
std::string OwnLevelCaption(const LevelConfig& level);
// Whether a level of the player's own is being played.
bool PlayingOwnLevel();
// Leaves it for the editor or My levels.
void ReturnFromOwnLevel();

// Keeps a proven level's code in My levels; false when the list is full.
bool KeepOwnLevel(const std::string& code);
// Hands a proven level's code on; returns what the player is told.
std::string ShareLevelCode(const std::string& code);
