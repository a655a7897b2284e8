// Quoting for identifiers that were already checked against the schema.
export function quoteIdent(name) {
  if (typeof name !== 'string' || name === '' || name.includes('\0')) throw new Error(`bad identifier: ${name}`);
  return `"${name.replaceAll('"', '""')}"`;
}

export function qualified(schema, table) {
  return `${quoteIdent(schema)}.${quoteIdent(table)}`;
}
