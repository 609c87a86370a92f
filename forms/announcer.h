#pragma once

#include <QString>

class QWidget;

// Says a short notice to assistive technology, the way a screen reader says
// a notification that appears ("S4 ON, DMX-Adresse: 525"). Nothing is drawn.
// Each window has one notice, whose text is the last one said.
void AnnounceNotice(QWidget &window, const QString &text);
