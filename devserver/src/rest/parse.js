// Parsers for the query language of the REST API: select lists, filters,
// logic trees and orderings. They produce plain trees; names are checked
// against the schema when SQL is built.
import { parseError } from './errors.js';

const NAME = /^[A-Za-z_][A-Za-z0-9_$]*$/;

function unquoteName(text) {
  const t = text.trim();
  if (t.length >= 2 && t.startsWith('"') && t.endsWith('"')) return t.slice(1, -1).replaceAll('""', '"');
  return t;
}

function checkName(name, what) {
  if (!NAME.test(name)) throw parseError(`failed to parse ${what}`, `unexpected name "${name}"`);
  return name;
}

// Splits at commas that are outside parentheses and double quotes.
export function splitTopLevel(text) {
  const parts = [];
  let depth = 0;
  let quoted = false;
  let current = '';
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === '"' && text[i - 1] !== '\\') quoted = !quoted;
    if (!quoted) {
      if (c === '(') depth++;
      if (c === ')') depth--;
      if (depth < 0) throw parseError('failed to parse: unbalanced parentheses');
      if (c === ',' && depth === 0) {
        parts.push(current);
        current = '';
        continue;
      }
    }
    current += c;
  }
  if (depth !== 0 || quoted) throw parseError('failed to parse: unbalanced parentheses or quotes');
  parts.push(current);
  return parts;
}

// select=id, name, alias:column, alias:table!hint!inner(columns)
export function parseSelect(text) {
  if (text === undefined || text === null || text === '') text = '*';
  return splitTopLevel(text).map((raw) => parseSelectItem(raw.trim()));
}

function parseSelectItem(item) {
  if (item === '') throw parseError('failed to parse select parameter', 'empty item');
  if (item === '*') return { kind: 'star' };
  if (item.startsWith('...')) throw parseError('failed to parse select parameter', 'spread embedding is not supported');
  const open = item.indexOf('(');
  let head = item;
  let inner = null;
  if (open >= 0) {
    if (!item.endsWith(')')) throw parseError('failed to parse select parameter', item);
    head = item.slice(0, open);
    inner = item.slice(open + 1, -1);
  }
  let alias = null;
  const colon = head.search(/:(?!:)/);
  if (colon > 0 && head[colon + 1] !== ':') {
    alias = checkName(unquoteName(head.slice(0, colon)), 'select parameter');
    head = head.slice(colon + 1);
  }
  if (inner !== null) {
    const [target, ...hints] = head.split('!');
    const embed = { kind: 'embed', target: checkName(unquoteName(target), 'select parameter'), alias, hint: null, inner: false, items: parseSelect(inner) };
    for (const hint of hints) {
      if (hint === 'inner') embed.inner = true;
      else if (hint === 'left') embed.inner = false;
      else embed.hint = checkName(unquoteName(hint), 'select parameter');
    }
    return embed;
  }
  if (head.includes('::') || head.includes('->')) throw parseError('failed to parse select parameter', 'casts and JSON paths are not supported');
  return { kind: 'column', name: checkName(unquoteName(head), 'select parameter'), alias };
}

const OPERATORS = new Set(['eq', 'neq', 'gt', 'gte', 'lt', 'lte', 'like', 'ilike', 'match', 'imatch', 'is', 'in', 'cs', 'cd', 'ov', 'isdistinct']);

// "op.value" or "not.op.value" for the given column.
export function parseCondition(column, text) {
  let negate = false;
  let rest = text;
  if (rest.startsWith('not.')) {
    negate = true;
    rest = rest.slice(4);
  }
  const dot = rest.indexOf('.');
  if (dot < 0) throw parseError('failed to parse filter', `${column}=${text}`);
  const op = rest.slice(0, dot);
  const value = rest.slice(dot + 1);
  if (!OPERATORS.has(op)) throw parseError('failed to parse filter', `unknown operator "${op}"`);
  const condition = { kind: 'condition', column: checkName(column, 'filter'), op, negate, value };
  if (op === 'in') condition.list = parseList(value);
  if (op === 'is' && !['null', 'not_null', 'true', 'false', 'unknown'].includes(value.toLowerCase())) {
    throw parseError('failed to parse filter', `"${value}" is not one of null, not_null, true, false, unknown`);
  }
  return condition;
}

function parseList(text) {
  if (!text.startsWith('(') || !text.endsWith(')')) throw parseError('failed to parse filter', `in list must be in parentheses: ${text}`);
  const inner = text.slice(1, -1);
  if (inner === '') return [];
  return splitTopLevel(inner).map((v) => {
    const t = v.trim();
    if (t.length >= 2 && t.startsWith('"') && t.endsWith('"')) return t.slice(1, -1).replace(/\\(.)/g, '$1');
    return t;
  });
}

// or=(a.eq.1,and(b.gt.2,c.lt.3)); the key may be "or", "and", "not.or", "not.and".
export function parseLogic(key, text) {
  const negate = key.startsWith('not.');
  const op = negate ? key.slice(4) : key;
  if (!text.startsWith('(') || !text.endsWith(')')) throw parseError('failed to parse logic tree', text);
  const items = splitTopLevel(text.slice(1, -1)).map((part) => parseLogicItem(part.trim()));
  return { kind: 'logic', op, negate, items };
}

function parseLogicItem(text) {
  const logic = /^(not\.)?(and|or)\(/.exec(text);
  if (logic) return parseLogic(`${logic[1] ?? ''}${logic[2]}`, text.slice(logic[0].length - 1));
  const dot = text.indexOf('.');
  if (dot < 0) throw parseError('failed to parse logic tree', text);
  let value = text.slice(dot + 1);
  const column = text.slice(0, dot);
  // In a logic tree a quoted value keeps commas and parentheses.
  const opMatch = /^(not\.)?([a-z]+)\.(.*)$/s.exec(value);
  if (opMatch && opMatch[2] !== 'in' && opMatch[3].length >= 2 && opMatch[3].startsWith('"') && opMatch[3].endsWith('"')) {
    value = `${opMatch[1] ?? ''}${opMatch[2]}.${opMatch[3].slice(1, -1)}`;
  }
  return parseCondition(column, value);
}

// order=created_at.desc.nullslast,id
export function parseOrder(text) {
  return splitTopLevel(text).map((part) => {
    const [column, ...modifiers] = part.trim().split('.');
    const term = { column: checkName(unquoteName(column), 'order'), descending: false, nulls: null };
    for (const m of modifiers) {
      if (m === 'asc') term.descending = false;
      else if (m === 'desc') term.descending = true;
      else if (m === 'nullsfirst') term.nulls = 'first';
      else if (m === 'nullslast') term.nulls = 'last';
      else throw parseError('failed to parse order', `unexpected "${m}"`);
    }
    return term;
  });
}

export function parseCount(text, what) {
  if (!/^\d+$/.test(text)) throw parseError(`failed to parse ${what}`, text);
  return Number(text);
}

// The Prefer header(s): "return=representation, count=exact".
export function parsePrefer(header) {
  const prefer = {};
  const text = Array.isArray(header) ? header.join(',') : header ?? '';
  for (const token of text.split(',')) {
    const [key, value] = token.trim().split('=');
    if (key) prefer[key] = value ?? true;
  }
  return prefer;
}
