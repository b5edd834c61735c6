/*
 * Forwards counts and clears to the rules object the worm controller holds, looked up anew on each
 * call so that no pointer is kept across levels. When there is no such object, counts read 0 and
 * clears do nothing.
 */
#include "worm/UndoManager.h"

#include "rules/Play.h"
#include "worm/WormController.h"

// HasInstance is asked first, so reading the history does not depend on a controller being there.
sawdust::rules::Play* UndoManager::Model() {
    return WormController::HasInstance() ? WormController::Instance()->Model() : nullptr;
}

size_t UndoManager::Entries::size() const {
    const sawdust::rules::Play* play = Model();
    return play ? play->HistorySize() : 0;
}

void UndoManager::Clear() {
    if (sawdust::rules::Play* play = Model()) play->ClearHistory();
}

size_t UndoManager::RedoCount() const {
    const sawdust::rules::Play* play = Model();
    return play ? play->RedoSize() : 0;
}

void UndoManager::ClearRedo() {
    if (sawdust::rules::Play* play = Model()) play->ClearRedo();
}

size_t UndoManager::HistoryBytes() const {
    const sawdust::rules::Play* play = Model();
    return play ? play->HistoryBytes() : 0;
}

size_t UndoManager::RedoBytes() const {
    const sawdust::rules::Play* play = Model();
    return play ? play->RedoBytes() : 0;
}

size_t UndoManager::HeldBytes() const {
    const sawdust::rules::Play* play = Model();
    return play ? play->HeldBytes() : 0;
}
