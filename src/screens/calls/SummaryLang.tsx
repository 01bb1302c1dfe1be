import { PREF_KEYS, usePref } from "../../ui/prefs";
import { LANG_CODES, saveSummaryLang, SUMMARY_LANGS, type SummaryLang } from "./rules";

/** The language write-ups are asked in: one choice for this computer, shared by list and detail. */
export function useSummaryLang(): SummaryLang {
  return usePref<SummaryLang>(PREF_KEYS.summaryLang, LANG_CODES, "en")[0];
}

/** "Summaries in", wherever a write-up can be asked for. */
export function SummaryLangPicker() {
  const lang = useSummaryLang();
  return (
    <label className="calls-lang">
      <span>Summaries in</span>
      <select className="input input-sm" value={lang} onChange={(e) => saveSummaryLang(e.target.value)}>
        {SUMMARY_LANGS.map((l) => (
          <option key={l.code} value={l.code}>
            {l.label}
          </option>
        ))}
      </select>
    </label>
  );
}
