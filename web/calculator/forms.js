//# allFunctionsCalledOnLoad
// (A compile hint, as in dip.js.)
// The page's controls, doing what the window's controls do and a page's
// elements do not do by themselves, so that the handlers read as the
// window's do: a text set by the program runs the change handler at once,
// nested; a grid keeps a current cell, and moving it runs the click handler.

// Every handler runs through here: an error it does not handle ends it and is
// reported as the window reports one, and the page carries on.
export function Dispatch(handler) {
  return async (...args) => {
    try {
      await handler(...args);
    } catch (error) {
      // A full stop after a text that ends in a letter or a digit (anything
      // after "." in character order), not after ".", "!" or a blank.
      const text = String(error?.message ?? error);
      await ShowMessage(text !== '' && text.at(-1) > '.' ? `${text}.` : text);
    }
  };
}

const messageBox = document.getElementById('MessageBox');
const messageText = document.getElementById('MessageText');
const messageOk = messageBox.querySelector('button');

// A modal message box with one OK button; settles when it is closed. Modal
// by the rest of the page made inert, not by the browser's top layer, so
// that the focus goes back while the box is still there and the box leaves
// after: Orca (in Firefox) that sees a box leave from under its focus first
// moves to a place of its own choosing without a word, and then has nothing
// to say when the focus arrives there.
export function ShowMessage(text) {
  messageText.textContent = text;
  const back = document.activeElement;
  const rest = [...document.body.children].filter((element) => element !== messageBox && !element.inert);
  for (const element of rest) element.inert = true;
  messageBox.show();
  messageOk.focus();
  return new Promise((resolve) => {
    const form = messageOk.form;
    const escape = (event) => {
      if (event.key === 'Escape') done(event);
    };
    const done = (event) => {
      event.preventDefault();
      form.removeEventListener('submit', done);
      messageBox.removeEventListener('keydown', escape);
      for (const element of rest) element.inert = false;
      back?.focus();
      requestAnimationFrame(() => requestAnimationFrame(() => {
        messageBox.close();
        resolve();
      }));
    };
    form.addEventListener('submit', done);
    messageBox.addEventListener('keydown', escape);
  });
}

// A caption with "&" before its access key letter: the letter underlined and
// reached with the browser's access key modifier.
export function SetCaption(element, caption) {
  const at = caption.indexOf('&');
  if (at < 0) {
    element.textContent = caption;
    element.removeAttribute('accesskey');
    return;
  }
  const key = document.createElement('u');
  key.textContent = caption[at + 1];
  element.replaceChildren(caption.slice(0, at), key, caption.slice(at + 2));
  element.accessKey = key.textContent.toLowerCase();
}

export class TEdit {
  constructor(element) {
    this.element = element;
    this.OnChange = this.OnKeyPress = this.OnClick = null;
    element.addEventListener('input', () => this.OnChange?.());
    element.addEventListener('click', () => this.OnClick?.());
    // Focus that comes other than by a pointer (at opening, by Tab) selects
    // the whole text, so that typing replaces it.
    let pointed = false;
    element.addEventListener('pointerdown', () => { pointed = true; });
    element.addEventListener('focus', () => {
      if (!pointed) element.select();
      pointed = false;
    });
    element.addEventListener('keydown', (event) => {
      if (event.isComposing) return;
      if (event.key === 'Enter') {
        // A field alone does nothing with Enter; kept from going on, it
        // cannot also press the OK button of a message box it opens.
        event.preventDefault();
        this.OnKeyPress?.('\r');
      } else if (event.key.length === 1) this.OnKeyPress?.(event.key);
    });
  }

  get Text() {
    return this.element.value;
  }

  // As typing does: the change handler runs, but not for the text it holds.
  SetText(text) {
    if (text === this.element.value) return;
    this.element.value = text;
    this.OnChange?.();
  }
}

// The switch grid: a header row, then the rows of the table body, then the
// parking row, which has no element: it is never shown and stays empty.
export class TStringGrid {
  constructor(table, announcer) {
    this.table = table;
    this.announcer = announcer;
    this.rows = [...table.rows].map((row) => [...row.cells]);
    this.ColCount = this.rows[0].length;
    this.LastRow = this.rows.length; // the parking row
    this.Row = 1;
    this.Col = 0;
    this.OnClick = null;
    this.written = new Map(); // cell -> text, not yet on the page
    this.showing = false;
    table.tabIndex = 0;
    this.rows.flat().forEach((cell, index) => {
      cell.id = `${table.id}-${index}`;
    });
    // A tap or click on a switch cell makes it the current cell when it ends.
    table.addEventListener('click', (event) => {
      const cell = event.target.closest('td');
      if (!cell) return;
      table.focus({ preventScroll: true });
      this.SetCurrentCell(cell.cellIndex, cell.parentElement.rowIndex);
    });
    table.addEventListener('keydown', (event) => this.KeyDown(event));
    table.addEventListener('focus', () => this.ShowKeyboardCell());
  }

  Cells(col, row) {
    if (row >= this.LastRow) return '';
    const cell = this.rows[row][col];
    return this.written.get(cell) ?? cell.textContent;
  }

  // The switch bank clears every switch before it shows an address: the
  // page gets the cells once the handler is done, and only those whose text
  // changed, so a keystroke lays out and paints no more than it must.
  SetCells(col, row, text) {
    if (row < this.LastRow) this.written.set(this.rows[row][col], text);
    if (!this.showing) {
      this.showing = true;
      queueMicrotask(() => this.ShowCells());
    }
  }

  ShowCells() {
    this.showing = false;
    for (const [cell, text] of this.written) if (cell.textContent !== text) cell.textContent = text;
    this.written.clear();
    this.ShowKeyboardCell();
  }

  // Moving the current cell runs the click handler; staying put does not.
  SetCurrentCell(col, row) {
    if (col === this.Col && row === this.Row) return;
    this.Col = col;
    this.Row = row;
    this.ShowKeyboardCell();
    this.OnClick?.();
  }

  SetRow(row) {
    this.SetCurrentCell(this.Col, row);
  }

  // The keys move the current cell as they do in any grid; the header row is
  // fixed and never current.
  KeyDown(event) {
    const control = event.ctrlKey || event.metaKey;
    let { Col: col, Row: row } = this;
    switch (event.key) {
      case 'ArrowLeft': col = Math.max(0, col - 1); break;
      case 'ArrowRight': col = Math.min(this.ColCount - 1, col + 1); break;
      case 'ArrowUp': row = Math.max(1, row - 1); break;
      case 'ArrowDown': row = Math.min(this.LastRow, row + 1); break;
      case 'PageUp': row = 1; break;
      case 'PageDown': row = this.LastRow; break;
      case 'Home': col = 0; if (control) row = 1; break;
      case 'End': col = this.ColCount - 1; if (control) row = this.LastRow; break;
      default: return;
    }
    event.preventDefault();
    this.SetCurrentCell(col, row);
  }

  // The switch the keyboard is on is framed, and its cell that shows the
  // switch's state is what assistive technology is told is current.
  ShowKeyboardCell() {
    const col = this.Col;
    for (const row of this.rows.slice(1)) {
      row.forEach((cell, index) => cell.classList.toggle('framed', index === col));
    }
    for (let row = 1; row < this.LastRow; ++row) {
      if (this.Cells(col, row) === '') continue;
      this.table.setAttribute('aria-activedescendant', this.rows[row][col].id);
      break;
    }
  }

  // Said by a screen reader as soon as it is idle. The announcer is a div:
  // Orca 48 takes only a section's changes as a live region's, and drops a
  // paragraph's while the focus is on a cell that can be selected.
  Announce(text) {
    this.announcer.textContent = text;
  }
}
