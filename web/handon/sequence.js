// A sequence of codes in the share box: which code is shown, played one
// after another or stepped by hand, and the sequence's texts in the
// page's three languages. Loaded with parts.js, when a link first needs
// more than one code.
import { make } from '../rig/dom.js';

export const SEQUENCE_TEXTS = {
  en: {
    sequence: (count) => `Too much for one code: the link goes as ${count} codes, one after another. The other device reads each one, in any order.`,
    codeOf: (n, count) => `Code ${n} of ${count}`,
    codesTitle: (count) => `The rig’s link as ${count} codes: a phone reads each one, in any order`,
    previous: 'Previous',
    next: 'Next',
    pause: 'Pause',
    play: 'Play',
    partsRead: (read, count, missing) => `${read} of ${count} codes read. Still missing: ${missing}.`,
    partAgain: (n) => `Code ${n} was read already.`,
    partCut: 'This code’s link is cut short or altered: read it again. Nothing was changed.',
    partOther: (rig, read, count) => `This code belongs to ${rig ? 'another rig' : 'another version of this rig'}, not to the codes read so far (${read} of ${count}). Keep reading those, or start over with this one?`,
    keepReading: 'Keep reading',
    startOver: 'Start over',
    partsBroken: 'The codes read do not make one link: one of them was altered. Read them all again. Nothing was changed.',
    partsNoRoom: 'This device has no room left to keep the codes read: free some room, or read them with Scan a code.',
  },
  de: {
    sequence: (count) => `Zu viel für einen Code: Der Link geht als ${count} Codes, einer nach dem anderen. Das andere Gerät liest jeden, in beliebiger Reihenfolge.`,
    codeOf: (n, count) => `Code ${n} von ${count}`,
    codesTitle: (count) => `Der Link des Rigs als ${count} Codes: Ein Telefon liest jeden, in beliebiger Reihenfolge`,
    previous: 'Zurück',
    next: 'Weiter',
    pause: 'Anhalten',
    play: 'Abspielen',
    partsRead: (read, count, missing) => `${read} von ${count} Codes gelesen. Es fehlen noch: ${missing}.`,
    partAgain: (n) => `Code ${n} war schon gelesen.`,
    partCut: 'Der Link dieses Codes ist abgeschnitten oder verändert: noch einmal lesen. Nichts wurde geändert.',
    partOther: (rig, read, count) => `Dieser Code gehört zu ${rig ? 'einem anderen Rig' : 'einer anderen Fassung dieses Rigs'}, nicht zu den bisher gelesenen Codes (${read} von ${count}). Diese weiter lesen, oder mit diesem neu beginnen?`,
    keepReading: 'Weiter lesen',
    startOver: 'Neu beginnen',
    partsBroken: 'Die gelesenen Codes ergeben keinen Link: Einer von ihnen wurde verändert. Alle noch einmal lesen. Nichts wurde geändert.',
    partsNoRoom: 'Auf diesem Gerät ist kein Platz mehr für die gelesenen Codes: Platz schaffen, oder sie mit „Code scannen“ lesen.',
  },
  fr: {
    sequence: (count) => `Trop pour un seul code : le lien passe en ${count} codes, l’un après l’autre. L’autre appareil lit chacun, dans n’importe quel ordre.`,
    codeOf: (n, count) => `Code ${n} sur ${count}`,
    codesTitle: (count) => `Le lien du parc en ${count} codes : un téléphone lit chacun, dans n’importe quel ordre`,
    previous: 'Précédent',
    next: 'Suivant',
    pause: 'Pause',
    play: 'Lecture',
    partsRead: (read, count, missing) => `${read} code${read > 1 ? 's' : ''} lu${read > 1 ? 's' : ''} sur ${count}. Il manque encore : ${missing}.`,
    partAgain: (n) => `Le code ${n} était déjà lu.`,
    partCut: 'Le lien de ce code est tronqué ou modifié : lisez-le à nouveau. Rien n’a été changé.',
    partOther: (rig, read, count) => `Ce code appartient à ${rig ? 'un autre parc' : 'une autre version de ce parc'}, pas aux codes lus jusqu’ici (${read} sur ${count}). Continuer à lire ceux-ci, ou recommencer avec celui-ci ?`,
    keepReading: 'Continuer',
    startOver: 'Recommencer',
    partsBroken: 'Les codes lus ne forment pas un lien : l’un d’eux a été modifié. Lisez-les tous à nouveau. Rien n’a été changé.',
    partsNoRoom: 'Cet appareil n’a plus de place pour garder les codes lus : libérez de la place, ou lisez-les avec « Scanner un code ».',
  },
};
export const sequenceTexts = () => SEQUENCE_TEXTS[document.documentElement.lang] ?? SEQUENCE_TEXTS.en;

// Each code's time in sight while the sequence plays.
const CODE_TIME = 1500;

// The box's controls of a sequence of count codes; show(n) shows code n
// (from 0, any whole number, taken round). It plays from the start; stop()
// when the box closes.
export function sequenceControls(count, show) {
  const texts = sequenceTexts();
  let shown = 0;
  let timer = null;
  const step = make('p', { id: 'ShareStep' });
  const play = make('button', { type: 'button', id: 'SharePlay' });
  const go = (n) => {
    shown = (n + count) % count;
    step.textContent = texts.codeOf(shown + 1, count);
    return show(shown);
  };
  const pause = () => {
    clearInterval(timer);
    timer = null;
    play.textContent = texts.play;
    step.setAttribute('aria-live', 'polite'); // stepped by hand: said
  };
  const start = () => {
    timer = setInterval(() => go(shown + 1), CODE_TIME);
    play.textContent = texts.pause;
    step.setAttribute('aria-live', 'off'); // playing: not said at each code
  };
  play.addEventListener('click', () => (timer ? pause() : start()));
  const [back, on] = [['SharePrevious', texts.previous, -1], ['ShareNext', texts.next, 1]]
    .map(([id, text, by]) => make('button', { type: 'button', id, textContent: text, onclick: () => { pause(); go(shown + by); } }));
  start();
  return {
    elements: [make('p', { textContent: texts.sequence(count) }), step, make('div', { className: 'steps' }, back, play, on)],
    first: () => go(0),
    label: (n) => texts.codeOf(n + 1, count),
    stop: () => clearInterval(timer),
  };
}
