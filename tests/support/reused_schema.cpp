#include "reused_schema.h"

#include <cstdlib>
#include <vector>

#include "data/odbc.h"

namespace velmora::test {

namespace {

// One line per item; the schema's oid is looked up once. The storage files and page
// counts are left out, which emptying the tables changes, and so are the indexes' row
// estimates, which it sets to "unknown". A table's estimate stays as it was, so whether
// it was ever analysed or vacuumed is part of the fingerprint.
constexpr const char* kFingerprint = R"(
with ns as (select oid from pg_namespace where nspname = ?),
items as (
  select concat_ws(' ', 'schema', nspowner::regrole, nspacl) as item
    from pg_namespace where oid = (select oid from ns)
  union all
  select concat_ws(' ', 'relation', relname, relkind, relowner::regrole, relacl, reloptions,
                   relpersistence, relrowsecurity, relforcerowsecurity, relreplident, relhasrules,
                   relispartition, case when relkind = 'r' then reltuples < 0 end)
    from pg_class where relnamespace = (select oid from ns)
  union all
  select concat_ws(' ', 'column', c.relname, a.attnum, a.attname, format_type(a.atttypid, a.atttypmod),
                   a.attnotnull, a.attisdropped, a.attidentity, a.attgenerated, a.attcollation,
                   a.attacl, pg_get_expr(d.adbin, d.adrelid))
    from pg_attribute a join pg_class c on c.oid = a.attrelid
      left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum
    where c.relnamespace = (select oid from ns) and a.attnum > 0
  union all
  select concat_ws(' ', 'index', pg_get_indexdef(i.indexrelid))
    from pg_index i join pg_class c on c.oid = i.indexrelid
    where c.relnamespace = (select oid from ns)
  union all
  select concat_ws(' ', 'constraint', conrelid::regclass, conname, pg_get_constraintdef(oid))
    from pg_constraint where connamespace = (select oid from ns)
  union all
  select concat_ws(' ', 'trigger', pg_get_triggerdef(t.oid), t.tgenabled)
    from pg_trigger t join pg_class c on c.oid = t.tgrelid
    where c.relnamespace = (select oid from ns)
  union all
  select concat_ws(' ', 'rule', r.rulename, pg_get_ruledef(r.oid))
    from pg_rewrite r join pg_class c on c.oid = r.ev_class
    where c.relnamespace = (select oid from ns)
  union all
  select concat_ws(' ', 'policy', c.relname, p.polname)
    from pg_policy p join pg_class c on c.oid = p.polrelid
    where c.relnamespace = (select oid from ns)
  union all
  select concat_ws(' ', 'routine', proname, proowner::regrole, proacl, prosrc)
    from pg_proc where pronamespace = (select oid from ns)
  union all
  select concat_ws(' ', 'type', typname, typtype, typowner::regrole, typacl)
    from pg_type where typnamespace = (select oid from ns)
  union all
  select distinct concat_ws(' ', 'statistics', c.relname)
    from pg_statistic s join pg_class c on c.oid = s.starelid
    where c.relnamespace = (select oid from ns)
  union all
  select concat_ws(' ', 'extended statistics', stxname)
    from pg_statistic_ext where stxnamespace = (select oid from ns)
  union all
  select concat_ws(' ', 'default rights', defaclrole::regrole, defaclobjtype, defaclacl)
    from pg_default_acl where defaclnamespace = (select oid from ns)
  union all
  select concat_ws(' ', 'comment', c.relname, d.objsubid, d.description)
    from pg_description d join pg_class c on d.classoid = 'pg_class'::regclass and c.oid = d.objoid
    where c.relnamespace = (select oid from ns)
  union all
  select concat_ws(' ', 'setting', name, setting) from pg_settings where source = 'session'
  union all
  select concat_ws(' ', 'temporary', relname) from pg_class
    where relnamespace = pg_my_temp_schema()
  union all
  select concat_ws(' ', 'advisory lock', classid, objid, objsubid, mode) from pg_locks
    where pid = pg_backend_pid() and locktype = 'advisory'
)
select count(*) || ' ' || md5(coalesce(string_agg(item, E'\n' order by item), '')) from items)";

std::string textOf(data::odbc::Connection& connection, const std::string& sql,
                   const std::string& value) {
  data::odbc::Statement statement(connection);
  statement.execute(sql, {value});
  if (!statement.fetch()) throw data::DbError::usage("the fingerprint query gave no row");
  std::vector<char> buffer(128);
  std::size_t used = 0;
  if (!statement.appendText(1, buffer, used))
    throw data::DbError::usage("the fingerprint query gave NULL");
  return {buffer.data(), used};
}

ReusableSchema& left() {
  static ReusableSchema schema;
  return schema;
}

// At the end of the process, while the drivers and the TLS library are still there: it is
// registered after the first connection, so it runs before what they registered then.
void dropLeft() {
  ReusableSchema schema = std::move(left());
  left() = {};
  if (schema.name.empty()) return;
  try {
    schema.owner->execute("DROP SCHEMA IF EXISTS " + schema.name + " CASCADE");
  } catch (const std::exception&) {
    // the server goes with its temp folder at the end of the run
  }
}

}  // namespace

std::string CatalogFingerprint(data::odbc::Connection& connection, const std::string& schema) {
  return textOf(connection, kFingerprint, schema);
}

void EmptyTables(data::odbc::Connection& connection, const std::string& schema) {
  // The tables as the catalog has them, so that none made with the schema is missed. The
  // name goes into the text: a block takes no parameters, and the tests name their schemas
  // themselves (letters, digits and _).
  data::odbc::Statement statement(connection);
  statement.execute(
      "DO $$ DECLARE tables text; BEGIN "
      "SELECT string_agg(format('%I.%I', schemaname, tablename), ', ') INTO tables "
      "FROM pg_tables WHERE schemaname = '" +
          schema +
          "'; "
          "IF tables IS NOT NULL THEN EXECUTE 'TRUNCATE ' || tables || ' RESTART IDENTITY'; "
          "END IF; END $$",
      {});
}

ReusableSchema TakeReusableSchema() {
  ReusableSchema taken = std::move(left());
  left() = {};
  return taken;
}

bool LeaveForReuse(ReusableSchema schema) {
  if (!left().name.empty()) return false;
  static const bool registered = std::atexit(dropLeft) == 0;
  if (!registered) return false;
  left() = std::move(schema);
  return true;
}

}  // namespace velmora::test
