// What a row's tools do. Its own module, so the table and the row list name it without importing
// the screen that builds it.

export interface CallActions {
  open: (id: string) => void;
  callBack: (number: string) => void;
  message: ((number: string) => void) | null;
  writeUp: (id: string) => void;
  toggleSummary: (id: string) => void;
  recording: (id: string) => () => Promise<Blob>;
}
