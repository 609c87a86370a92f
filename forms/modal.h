#pragma once

class QDialog;

// How deep handlers are nested: one handler that sets a text or moves a cell
// runs the next one inside it. Only the outermost handler reports an error.
int HandlerDepth();

class HandlerLevel
{
public:
    HandlerLevel();
    ~HandlerLevel();
    HandlerLevel(const HandlerLevel &) = delete;
    HandlerLevel &operator=(const HandlerLevel &) = delete;
};

// Runs a modal dialog. Its own event loop starts afresh: a handler started
// from inside it is outermost again.
int RunModal(QDialog &dialog);
