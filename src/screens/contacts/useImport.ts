import { useCallback, useEffect, useRef, useState } from "react";
import { sentenceOf } from "../../api/client";
import {
  analyseImport,
  runImport,
  type ImportAnalysis,
  type ImportField,
  type ImportResult,
} from "../../api/contacts";
import { useSession } from "../../app/session";
import { useUnsavedChanges } from "../../ui/unsaved";
import { decodeImportFile, firstMapping, importOptions, isCsvFile } from "./rules";

const UNREADABLE = "That file could not be read.";
const NOT_RUN = "The import did not run.";
const NOT_CSV =
  "Only a CSV file can be imported. Save the list as CSV from your spreadsheet, then choose it here.";

export type ImportStep = "choose" | "analysed" | "done";
type Busy = "reading" | "analysing" | "importing" | null;

export interface ImportFile {
  name: string;
  text: string;
}

export interface ImportFlow {
  step: ImportStep;
  file: ImportFile | null;
  analysis: ImportAnalysis | null;
  mapping: ImportField[];
  tags: string[];
  onlyMe: boolean;
  result: ImportResult | null;
  busy: Busy;
  error: string | null;
  /** The figures shown are for the choices shown, and nothing is being asked: what runs is what was shown. */
  current: boolean;
  choose: (file: File) => void;
  setColumn: (col: number, field: ImportField) => void;
  setOnlyMe: (onlyMe: boolean) => void;
  toggleTag: (tag: string) => void;
  run: () => void;
  /** Back to choosing a file; the tags and who sees them stay. */
  restart: () => void;
}

function readBytes(file: File): Promise<ArrayBuffer> {
  if (typeof file.arrayBuffer === "function") return file.arrayBuffer();
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as ArrayBuffer);
    reader.onerror = () => reject(reader.error);
    reader.readAsArrayBuffer(file);
  });
}

const keyOf = (columns: readonly string[], mapping: readonly string[], onlyMe: boolean) =>
  JSON.stringify(importOptions(columns, mapping, [], onlyMe));

/**
 * The two passes of an import: the service analyses the file as the choices stand (again after each
 * change of a column or of who sees them), and runs it only as last analysed. Only the newest
 * analysis is applied, so a slow answer for an earlier choice never shows over a later one.
 */
export function useImport(onImported: () => void): ImportFlow {
  const { client, tenantId } = useSession();
  const [step, setStep] = useState<ImportStep>("choose");
  const [file, setFile] = useState<ImportFile | null>(null);
  const [analysis, setAnalysis] = useState<ImportAnalysis | null>(null);
  const [analysedFor, setAnalysedFor] = useState<string | null>(null);
  const [mapping, setMapping] = useState<ImportField[]>([]);
  const [tags, setTags] = useState<string[]>([]);
  const [onlyMe, setOnlyMeState] = useState(false);
  const [result, setResult] = useState<ImportResult | null>(null);
  const [busy, setBusy] = useState<Busy>(null);
  const [error, setError] = useState<string | null>(null);
  const seq = useRef(0);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  // An analysed file is work a quiet restart would throw away.
  useUnsavedChanges(step === "analysed");

  const analyse = useCallback(
    async (text: string, columns: readonly string[], nextMapping: ImportField[], nextOnlyMe: boolean) => {
      if (!tenantId) return;
      const n = ++seq.current;
      setBusy("analysing");
      setError(null);
      try {
        const options = importOptions(columns, nextMapping, [], nextOnlyMe);
        const answer = await analyseImport(client, tenantId, text, options);
        if (!alive.current || n !== seq.current) return;
        setAnalysis(answer);
        setAnalysedFor(keyOf(columns, nextMapping, nextOnlyMe));
      } catch (e) {
        if (!alive.current || n !== seq.current) return;
        // The choices stay as made; the figures are not theirs, so the import waits for a new analysis.
        setError(sentenceOf(e, UNREADABLE));
      } finally {
        if (alive.current && n === seq.current) setBusy(null);
      }
    },
    [client, tenantId],
  );

  const choose = useCallback(
    async (chosen: File) => {
      if (!tenantId) return;
      const n = ++seq.current;
      setError(null);
      if (!isCsvFile(chosen)) {
        setError(NOT_CSV);
        return;
      }
      setBusy("reading");
      setStep("choose");
      setFile(null);
      setAnalysis(null);
      try {
        const text = decodeImportFile(await readBytes(chosen));
        const answer = await analyseImport(client, tenantId, text, null);
        if (!alive.current || n !== seq.current) return;
        const first = firstMapping(answer);
        setFile({ name: chosen.name, text });
        setAnalysis(answer);
        setMapping(first);
        setAnalysedFor(keyOf(answer.columns ?? [], first, false));
        setStep("analysed");
        setBusy(null);
        // A first analysis knows nothing of "Only me" kept from the file before; ask as it stands.
        if (onlyMe) void analyse(text, answer.columns ?? [], first, true);
      } catch (e) {
        if (!alive.current || n !== seq.current) return;
        setBusy(null);
        setError(sentenceOf(e, UNREADABLE));
      }
    },
    [client, tenantId, onlyMe, analyse],
  );

  const columns = analysis?.columns ?? [];
  const setColumn = (col: number, field: ImportField) => {
    if (!file) return;
    const next = columns.map((_, i) => (i === col ? field : (mapping[i] ?? "skip")));
    setMapping(next);
    void analyse(file.text, columns, next, onlyMe);
  };
  const setOnlyMe = (next: boolean) => {
    setOnlyMeState(next);
    if (file) void analyse(file.text, columns, mapping, next);
  };
  const toggleTag = (tag: string) =>
    setTags((cur) => (cur.includes(tag) ? cur.filter((t) => t !== tag) : [...cur, tag]));

  const current = busy === null && analysis !== null && analysedFor === keyOf(columns, mapping, onlyMe);

  const run = async () => {
    if (!tenantId || !file || !current) return;
    setBusy("importing");
    setError(null);
    try {
      const answer = await runImport(
        client,
        tenantId,
        file.text,
        importOptions(columns, mapping, tags, onlyMe),
        file.name,
      );
      if (!alive.current) return;
      setResult(answer);
      setStep("done");
      onImported();
    } catch (e) {
      if (!alive.current) return;
      setError(sentenceOf(e, NOT_RUN));
    } finally {
      if (alive.current) setBusy(null);
    }
  };

  const restart = () => {
    seq.current++;
    setStep("choose");
    setFile(null);
    setAnalysis(null);
    setAnalysedFor(null);
    setMapping([]);
    setResult(null);
    setBusy(null);
    setError(null);
  };

  return {
    step,
    file,
    analysis,
    mapping,
    tags,
    onlyMe,
    result,
    busy,
    error,
    current,
    choose: (f) => void choose(f),
    setColumn,
    setOnlyMe,
    toggleTag,
    run: () => void run(),
    restart,
  };
}
