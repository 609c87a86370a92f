// The texts of handing the rig on, in the page's three languages.
// A setting in short. A bank: its run (10, 9 + F, or S4–S10), then what it
// does otherwise, and where ON is; dials: how many, hexadecimal, − 1; a
// display: the word.
const bankOf = (up, down, reversed, step, [dials, hex, display]) => (bank) => (bank.kind === 'display' ? display : [
  ...(bank.kind === 'dials' ? [`${bank.count} ${dials}`, bank.hex && hex]
    : [bank.first === 1 && bank.last === 10 ? '10' : bank.first === 1 && bank.last === 9 ? '9 + F' : `S${bank.first}–S${bank.last}`,
      bank.reversed && reversed]),
  bank.lessOne && '−1', bank.step > 1 && `${step} ${bank.step}`, bank.kind === 'switches' && (bank.onDown ? down : up),
].filter(Boolean).join(' · '));
export const HAND_ON_TEXTS = {
  en: {
    bank: 'Setting',
    switches: 'Set to',
    bankOf: bankOf('ON up', 'ON down', 'reversed', 'step', ['dials', 'hex', 'display']),
    pageOf: (n, m) => `Page ${n} of ${m}`,
    shareTitle: 'Link for the crew',
    ticksTitle: 'Ticks for the crew',
    copy: 'Copy link',
    copied: 'Link copied.',
    copyByHand: 'Copy the link from the field.',
    close: 'Close',
    fullScreen: 'Tap for full screen',
    badLink: 'This link’s rig cannot be read: the link is cut short or altered. Nothing was changed.',
    linkTooLarge: 'This rig is too large for a link: hand it on as the CSV instead.',
    linkAsk: (count, set, linked) => `This device already has a rig of ${count} fixtures (${set} set). Update it with the link’s rig of ${linked} fixtures, keeping this device’s ticks, or replace it?`,
  },
  de: {
    bank: 'Einstellung',
    switches: 'Einstellen',
    bankOf: bankOf('ON oben', 'ON unten', 'umgekehrt', 'Schritt', ['Drehschalter', 'hex', 'Display']),
    pageOf: (n, m) => `Seite ${n} von ${m}`,
    shareTitle: 'Link für die Crew',
    ticksTitle: 'Häkchen für die Crew',
    copy: 'Link kopieren',
    copied: 'Link kopiert.',
    copyByHand: 'Den Link aus dem Feld kopieren.',
    close: 'Schließen',
    fullScreen: 'Tippen für Vollbild',
    badLink: 'Das Rig dieses Links kann nicht gelesen werden: Der Link ist abgeschnitten oder verändert. Nichts wurde geändert.',
    linkTooLarge: 'Dieses Rig ist zu groß für einen Link: stattdessen als CSV weitergeben.',
    linkAsk: (count, set, linked) => `Auf diesem Gerät ist schon ein Rig mit ${count} Geräten (${set} gesetzt). Mit dem Rig des Links (${linked} Geräte) aktualisieren und die Häkchen dieses Geräts behalten, oder ersetzen?`,
  },
  fr: {
    bank: 'Réglage',
    switches: 'À régler',
    bankOf: bankOf('ON en haut', 'ON en bas', 'inversé', 'pas', ['roues', 'hex', 'afficheur']),
    pageOf: (n, m) => `Page ${n} sur ${m}`,
    shareTitle: 'Lien pour l’équipe',
    ticksTitle: 'Coches pour l’équipe',
    copy: 'Copier le lien',
    copied: 'Lien copié.',
    copyByHand: 'Copiez le lien depuis le champ.',
    close: 'Fermer',
    fullScreen: 'Touchez pour le plein écran',
    badLink: 'Le parc de ce lien ne peut pas être lu : le lien est tronqué ou modifié. Rien n’a été changé.',
    linkTooLarge: 'Ce parc est trop grand pour un lien : transmettez plutôt le CSV.',
    linkAsk: (count, set, linked) => `Cet appareil a déjà un parc de ${count} projecteurs (${set} réglés). Le mettre à jour avec le parc du lien (${linked} projecteurs), en gardant les coches de cet appareil, ou le remplacer ?`,
  },
};
export const handOnTexts = () => HAND_ON_TEXTS[document.documentElement.lang] ?? HAND_ON_TEXTS.en;
