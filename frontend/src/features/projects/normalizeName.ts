/** A document or project name in its plain comparable form: lower-case words of a-z and 0-9. */
export function normalizeName(text: string): string {
  return text
    .replace(/\.(rvt|rte|rfa)$/i, "")
    .toLowerCase()
    .normalize("NFD")
    .replace(/[_.-]+/g, " ")
    .replace(/[^a-z0-9 ]/g, "")
    .replace(/ +/g, " ")
    .replace(/^ | $/g, "");
}
