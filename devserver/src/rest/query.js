// Turns a parsed REST request into parameterised SQL. Every name is checked
// against the schema cache and quoted; every value is a bind parameter.
import { quoteIdent, qualified } from '../sql.js';
import { RestError, parseError } from './errors.js';
import { parseCondition, parseCount, parseLogic, parseOrder, parseSelect } from './parse.js';

const RESERVED = new Set(['select', 'columns', 'on_conflict', 'order', 'limit', 'offset']);

function emptyNodeOptions() {
  return { filters: [], order: [], limit: null, offset: null };
}

// Reads the query string into options for the top-level table and for each
// embedded path ("stages", "project.client").
export function readQuery(searchParams) {
  const nodes = new Map([['', emptyNodeOptions()]]);
  const node = (path) => {
    if (!nodes.has(path)) nodes.set(path, emptyNodeOptions());
    return nodes.get(path);
  };
  for (const [key, value] of searchParams) {
    if (key === 'select' || key === 'columns' || key === 'on_conflict' || key === 'apikey') continue;
    if (key === 'order') node('').order = parseOrder(value);
    else if (key === 'limit') node('').limit = parseCount(value, 'limit');
    else if (key === 'offset') node('').offset = parseCount(value, 'offset');
    else if (['or', 'and', 'not.or', 'not.and'].includes(key)) node('').filters.push(parseLogic(key, value));
    else if (key.includes('.')) {
      const segments = key.split('.');
      const last = segments.pop();
      if (last === 'or' || last === 'and') {
        let negate = '';
        if (segments[segments.length - 1] === 'not') {
          segments.pop();
          negate = 'not.';
        }
        node(segments.join('.')).filters.push(parseLogic(`${negate}${last}`, value));
        continue;
      }
      const options = node(segments.join('.'));
      if (last === 'order') options.order = parseOrder(value);
      else if (last === 'limit') options.limit = parseCount(value, 'limit');
      else if (last === 'offset') options.offset = parseCount(value, 'offset');
      else options.filters.push(parseCondition(last, value));
    } else {
      node('').filters.push(parseCondition(key, value));
    }
  }
  return {
    select: parseSelect(searchParams.get('select') ?? '*'),
    nodes,
  };
}

export class SqlBuilder {
  constructor(schema, tableName) {
    this.schema = schema;
    this.params = [];
    this.aliases = 0;
    this.root = this.table(tableName);
    this.embeddedPaths = new Set(['']);
  }

  // Options given for a path that the select list does not embed are an error,
  // not silently ignored.
  checkEmbeddedOptions(nodes) {
    for (const path of nodes.keys()) {
      if (!this.embeddedPaths.has(path)) {
        throw new RestError(400, 'PGRST108', `'${path}' is not an embedded resource in this request`, null, `Verify that '${path}' is included in the 'select' query parameter.`);
      }
    }
  }

  table(name) {
    const table = this.schema.tables.get(name);
    if (!table) throw new RestError(404, 'PGRST205', `Could not find the table 'public.${name}' in the schema cache`);
    return table;
  }

  column(table, name) {
    if (!table.columns.has(name)) throw new RestError(400, '42703', `column ${table.name}.${name} does not exist`);
    return table.columns.get(name);
  }

  param(value) {
    this.params.push(value);
    return `$${this.params.length}`;
  }

  alias() {
    return `t${this.aliases++}`;
  }

  relationship(table, target, hint) {
    const fks = this.schema.foreignKeys;
    let candidates = [];
    for (const fk of fks) {
      if (fk.table === table.name && fk.refTable === target) candidates.push({ fk, toOne: true, other: target });
      if (fk.refTable === table.name && fk.table === target && fk.table !== fk.refTable) candidates.push({ fk, toOne: false, other: target });
      if (fk.table === table.name && ((fk.columns.length === 1 && fk.columns[0] === target) || fk.name === target)) {
        candidates.push({ fk, toOne: true, other: fk.refTable });
      }
    }
    if (hint) {
      candidates = candidates.filter(({ fk }) => fk.name === hint || (fk.columns.length === 1 && fk.columns[0] === hint) || fk.refTable === hint);
    }
    const unique = [...new Map(candidates.map((c) => [`${c.fk.name}:${c.toOne}`, c])).values()];
    if (unique.length === 0) {
      throw new RestError(
        400,
        'PGRST200',
        `Could not find a relationship between '${table.name}' and '${target}' in the schema cache`,
        `Searched for a foreign key relationship between '${table.name}' and '${target}' in the schema 'public', but no matches were found.`,
      );
    }
    if (unique.length > 1) {
      throw new RestError(
        300,
        'PGRST201',
        `Could not embed because more than one relationship was found for '${table.name}' and '${target}'`,
        unique.map((c) => ({ relationship: c.fk.name, cardinality: c.toOne ? 'many-to-one' : 'one-to-many' })),
        `Try changing '${target}' to one of the relationships listed in details.`,
      );
    }
    return unique[0];
  }

  joinCondition(rel, parentAlias, childAlias) {
    const { fk, toOne } = rel;
    return fk.columns
      .map((column, i) => {
        const refColumn = fk.refColumns[i];
        return toOne
          ? `${childAlias}.${quoteIdent(refColumn)} = ${parentAlias}.${quoteIdent(column)}`
          : `${childAlias}.${quoteIdent(column)} = ${parentAlias}.${quoteIdent(refColumn)}`;
      })
      .join(' and ');
  }

  // The select list of one level, with its embedded resources as correlated
  // subqueries; inner embeddings add conditions to `conditions`.
  selectList(table, alias, items, nodes, path, conditions) {
    const out = [];
    for (const item of items) {
      if (item.kind === 'star') {
        for (const column of table.columns.keys()) out.push(`${alias}.${quoteIdent(column)}`);
      } else if (item.kind === 'column') {
        this.column(table, item.name);
        out.push(`${alias}.${quoteIdent(item.name)} as ${quoteIdent(item.alias ?? item.name)}`);
      } else {
        const rel = this.relationship(table, item.target, item.hint);
        const child = this.table(rel.other);
        const childAlias = this.alias();
        const name = item.alias ?? item.target;
        const childPath = path ? `${path}.${name}` : name;
        this.embeddedPaths.add(childPath);
        const options = nodes.get(childPath) ?? emptyNodeOptions();
        const childConditions = [this.joinCondition(rel, alias, childAlias)];
        const innerList = this.selectList(child, childAlias, item.items, nodes, childPath, childConditions);
        childConditions.push(...options.filters.map((f) => this.filter(child, childAlias, f)));
        const where = childConditions.join(' and ');
        const rowsAlias = `_${childAlias}`;
        if (rel.toOne) {
          out.push(
            `(select row_to_json(${rowsAlias}) from (select ${innerList} from ${qualified('public', child.name)} ${childAlias} where ${where} limit 1) ${rowsAlias}) as ${quoteIdent(name)}`,
          );
        } else {
          const tail = this.orderAndRange(child, childAlias, options);
          out.push(
            `(select coalesce(json_agg(${rowsAlias}), '[]'::json) from (select ${innerList} from ${qualified('public', child.name)} ${childAlias} where ${where}${tail}) ${rowsAlias}) as ${quoteIdent(name)}`,
          );
        }
        if (item.inner) conditions.push(`exists (select 1 from ${qualified('public', child.name)} ${childAlias} where ${where})`);
      }
    }
    if (out.length === 0) throw parseError('failed to parse select parameter', 'empty select list');
    return out.join(', ');
  }

  filter(table, alias, node) {
    if (node.kind === 'logic') {
      if (node.items.length === 0) return node.negate ? 'false' : 'true';
      const joined = node.items.map((item) => `(${this.filter(table, alias, item)})`).join(node.op === 'or' ? ' or ' : ' and ');
      return node.negate ? `not (${joined})` : joined;
    }
    this.column(table, node.column);
    const ref = `${alias}.${quoteIdent(node.column)}`;
    let sql;
    switch (node.op) {
      case 'eq': sql = `${ref} = ${this.param(node.value)}`; break;
      case 'neq': sql = `${ref} <> ${this.param(node.value)}`; break;
      case 'gt': sql = `${ref} > ${this.param(node.value)}`; break;
      case 'gte': sql = `${ref} >= ${this.param(node.value)}`; break;
      case 'lt': sql = `${ref} < ${this.param(node.value)}`; break;
      case 'lte': sql = `${ref} <= ${this.param(node.value)}`; break;
      case 'like': sql = `${ref}::text like ${this.param(node.value.replaceAll('*', '%'))}`; break;
      case 'ilike': sql = `${ref}::text ilike ${this.param(node.value.replaceAll('*', '%'))}`; break;
      case 'match': sql = `${ref}::text ~ ${this.param(node.value)}`; break;
      case 'imatch': sql = `${ref}::text ~* ${this.param(node.value)}`; break;
      case 'cs': sql = `${ref} @> ${this.param(node.value)}`; break;
      case 'cd': sql = `${ref} <@ ${this.param(node.value)}`; break;
      case 'ov': sql = `${ref} && ${this.param(node.value)}`; break;
      case 'isdistinct': sql = `${ref} is distinct from ${this.param(node.value)}`; break;
      case 'in':
        sql = node.list.length === 0 ? 'false' : `${ref} in (${node.list.map((v) => this.param(v)).join(', ')})`;
        break;
      case 'is': {
        const keyword = { null: 'null', not_null: 'not null', true: 'true', false: 'false', unknown: 'unknown' }[node.value.toLowerCase()];
        sql = `${ref} is ${keyword}`;
        break;
      }
      default:
        throw parseError('failed to parse filter', `unknown operator "${node.op}"`);
    }
    return node.negate ? `not (${sql})` : sql;
  }

  orderAndRange(table, alias, options) {
    let sql = '';
    if (options.order.length > 0) {
      sql += ' order by ' + options.order
        .map((term) => {
          this.column(table, term.column);
          return `${alias}.${quoteIdent(term.column)} ${term.descending ? 'desc' : 'asc'}${term.nulls ? ` nulls ${term.nulls}` : ''}`;
        })
        .join(', ');
    }
    if (options.limit !== null) sql += ` limit ${Number(options.limit)}`;
    if (options.offset !== null) sql += ` offset ${Number(options.offset)}`;
    return sql;
  }

  // Wraps a row source into one row: the JSON array text, its first element
  // and the number of rows.
  static aggregate(inner, stripNulls) {
    const array = stripNulls ? `json_strip_nulls(coalesce(json_agg(_r), '[]'::json))` : `coalesce(json_agg(_r), '[]'::json)`;
    const first = stripNulls ? `json_strip_nulls(json_agg(_r) -> 0)` : `(json_agg(_r) -> 0)`;
    return `select ${array}::text as body, ${first}::text as first, count(*)::int as n from (${inner}) _r`;
  }

  read(query, stripNulls) {
    const alias = this.alias();
    const options = query.nodes.get('');
    const conditions = [];
    const list = this.selectList(this.root, alias, query.select, query.nodes, '', conditions);
    this.checkEmbeddedOptions(query.nodes);
    conditions.push(...options.filters.map((f) => this.filter(this.root, alias, f)));
    const where = conditions.length ? ` where ${conditions.join(' and ')}` : '';
    const from = `${qualified('public', this.root.name)} ${alias}`;
    return {
      sql: SqlBuilder.aggregate(`select ${list} from ${from}${where}${this.orderAndRange(this.root, alias, options)}`, stripNulls),
      // The select list stays in so that every bind parameter is referenced.
      countSql: `select count(*)::int as total from (select ${list} from ${from}${where}) _c`,
    };
  }

  whereOfWrite(query, alias) {
    const options = query.nodes.get('');
    if (options.limit !== null || options.offset !== null) {
      throw new RestError(400, 'PGRST100', 'limit and offset are not supported on writes');
    }
    const conditions = options.filters.map((f) => this.filter(this.root, alias, f));
    return conditions.length ? ` where ${conditions.join(' and ')}` : '';
  }

  representation(query, dml, alias, stripNulls) {
    const list = this.selectList(this.root, alias, query.select, query.nodes, '', []);
    this.checkEmbeddedOptions(query.nodes);
    const order = this.orderAndRange(this.root, alias, { ...emptyNodeOptions(), order: query.nodes.get('').order });
    return `with pgrst_source as (${dml} returning ${alias}.*) ` + SqlBuilder.aggregate(`select ${list} from pgrst_source ${alias}${order}`, stripNulls);
  }

  // Keys missing from a row are null, or the column's default with
  // `missingDefault` (Prefer: missing=default).
  insert(query, rows, columns, resolution, onConflict, missingDefault = false) {
    const alias = this.alias();
    for (const column of columns) this.column(this.root, column);
    const target = qualified('public', this.root.name);
    const list = columns.map(quoteIdent).join(', ');
    let dml;
    if (columns.length === 0) dml = `insert into ${target} as ${alias} default values`;
    else if (missingDefault) {
      const values = rows.map((row) => {
        const source = this.param(JSON.stringify(row));
        return `(${columns.map((c) => (Object.hasOwn(row, c) ? `(json_populate_record(null::${target}, ${source}::json)).${quoteIdent(c)}` : 'default')).join(', ')})`;
      });
      dml = `insert into ${target} as ${alias} (${list}) values ${values.join(', ')}`;
    } else {
      dml = `insert into ${target} as ${alias} (${list}) select ${list} from json_populate_recordset(null::${target}, ${this.param(JSON.stringify(rows))}::json) _v`;
    }
    if (resolution) {
      const conflict = onConflict ?? this.root.primaryKey;
      for (const column of conflict) this.column(this.root, column);
      const conflictList = conflict.map(quoteIdent).join(', ');
      const updates = columns.filter((c) => !conflict.includes(c));
      dml +=
        resolution === 'ignore-duplicates' || updates.length === 0
          ? ` on conflict (${conflictList}) do nothing`
          : ` on conflict (${conflictList}) do update set ${updates.map((c) => `${quoteIdent(c)} = excluded.${quoteIdent(c)}`).join(', ')}`;
    }
    return { dml, alias };
  }

  update(query, values) {
    const alias = this.alias();
    const columns = Object.keys(values);
    for (const column of columns) this.column(this.root, column);
    const target = qualified('public', this.root.name);
    const sets = columns.map((c) => `${quoteIdent(c)} = _v.${quoteIdent(c)}`).join(', ');
    const source = this.param(JSON.stringify(values));
    const where = this.whereOfWrite(query, alias);
    const dml = `update ${target} as ${alias} set ${sets} from json_populate_record(null::${target}, ${source}::json) _v${where}`;
    return { dml, alias };
  }

  delete(query) {
    const alias = this.alias();
    const target = qualified('public', this.root.name);
    return { dml: `delete from ${target} as ${alias}${this.whereOfWrite(query, alias)}`, alias };
  }
}
