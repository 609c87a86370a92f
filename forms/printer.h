#pragma once

#include "printsystem.h"

class QWidget;

// Prints the widget as one page on the default printer: drawn at the top left
// of the printable area, at PrintedSize, rendered at the printer's resolution.
// Throws EPrinter when the print system cannot be reached, there is no usable
// default printer, or the print system does not take the job.
void PrintWidget(QWidget &widget);
