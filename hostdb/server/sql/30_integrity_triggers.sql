-- Triggers of the ERP's tables on the server, giving the same refusals with the same Oracle
-- texts as the embedded database's (hostdb/build/IntegrityTriggers.cpp): ORA-01400/01407 for a
-- missing value, ORA-00001 for a duplicate key, ORA-02291/02292 for a broken reference, naming
-- the constraint as the embedded database does (unique keys by their index's name, foreign keys
-- FK_<child>_<parent>). They fire before the server's own constraints, which stay as the last
-- guard. Wrong types and over-long texts are refused by the server itself before any trigger
-- runs (its own SQLSTATE 22P02 and 22001); the engine's driver gives those two as ORA-01722 and
-- ORA-12899. Run after the rows are loaded: a bulk load is faster without them.
--
-- Also the INSTEAD OF triggers of the view NORVA.NORVA_SESSION (hostdb/schema/NORVA.sql).

CREATE OR REPLACE FUNCTION norva.tr_norva_session() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        INSERT INTO norva.norva_session_dados (session_id, name, n_value, c_value)
        VALUES (norva.norva_session_id(), NEW.name, NEW.n_value, NEW.c_value);
        RETURN NEW;
    ELSIF TG_OP = 'UPDATE' THEN
        UPDATE norva.norva_session_dados
           SET name = NEW.name, n_value = NEW.n_value, c_value = NEW.c_value
         WHERE session_id = norva.norva_session_id() AND name = OLD.name
           AND n_value IS NOT DISTINCT FROM OLD.n_value AND c_value IS NOT DISTINCT FROM OLD.c_value;
        RETURN NEW;
    END IF;
    DELETE FROM norva.norva_session_dados
     WHERE session_id = norva.norva_session_id() AND name = OLD.name
       AND n_value IS NOT DISTINCT FROM OLD.n_value AND c_value IS NOT DISTINCT FROM OLD.c_value;
    RETURN OLD;
END $$;
DROP TRIGGER IF EXISTS tr_norva_session ON norva.norva_session;
CREATE TRIGGER tr_norva_session INSTEAD OF INSERT OR UPDATE OR DELETE ON norva.norva_session
    FOR EACH ROW EXECUTE FUNCTION norva.tr_norva_session();

-- "a.x = b.x AND ..." over two lists of columns.
CREATE OR REPLACE FUNCTION norva.ora_equalities(lefts text[], left_prefix text, rights text[], right_prefix text)
RETURNS text LANGUAGE sql IMMUTABLE AS $$
    SELECT string_agg(left_prefix || quote_ident(l) || ' = ' || right_prefix || quote_ident(r), ' AND ' ORDER BY n)
      FROM unnest(lefts, rights) WITH ORDINALITY AS u(l, r, n) $$;

-- "(NEW.x IS DISTINCT FROM OLD.x OR ...)"
CREATE OR REPLACE FUNCTION norva.ora_changed(cols text[]) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT '(' || string_agg('NEW.' || quote_ident(c) || ' IS DISTINCT FROM OLD.' || quote_ident(c), ' OR ') || ')'
      FROM unnest(cols) AS u(c) $$;

-- "IF condition THEN RAISE EXCEPTION 'message'; END IF;"
CREATE OR REPLACE FUNCTION norva.ora_refusal(message text, condition text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT '    IF ' || condition || E' THEN\n        RAISE EXCEPTION ' || quote_literal(replace(message, '%', '%%'))
           || E';\n    END IF;\n' $$;

-- The foreign keys of the ERP's tables: schema, child, parent, columns of each side in order.
CREATE OR REPLACE VIEW norva.ora_foreign_keys AS
SELECT n.nspname AS schema_name, c.relname AS child, p.relname AS parent,
       ARRAY(SELECT a.attname::text FROM unnest(k.conkey) WITH ORDINALITY u(num, i)
               JOIN pg_attribute a ON a.attrelid = k.conrelid AND a.attnum = u.num ORDER BY u.i) AS child_columns,
       ARRAY(SELECT a.attname::text FROM unnest(k.confkey) WITH ORDINALITY u(num, i)
               JOIN pg_attribute a ON a.attrelid = k.confrelid AND a.attnum = u.num ORDER BY u.i) AS parent_columns,
       k.conrelid AS child_oid, k.confrelid AS parent_oid
  FROM pg_constraint k
  JOIN pg_class c ON c.oid = k.conrelid
  JOIN pg_class p ON p.oid = k.confrelid
  JOIN pg_namespace n ON n.oid = c.relnamespace
 WHERE k.contype = 'f';

-- The body of the trigger function of one table.
CREATE OR REPLACE FUNCTION norva.ora_integrity_body(tab oid) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    sch text;
    tname text;
    qualified text;
    ins text := '';
    upd text := '';
    del text := '';
    col record;
    k record;
    exists_sql text;
    missing text;
BEGIN
    SELECT n.nspname, c.relname INTO sch, tname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
     WHERE c.oid = tab;
    qualified := quote_ident(sch) || '.' || quote_ident(tname);
    -- An embedded row id (an identity column on the server) given as NULL takes the next number,
    -- as SQLite gives it; left out, the identity's default does the same.
    FOR col IN SELECT a.attname::text AS name FROM pg_attribute a
                WHERE a.attrelid = tab AND a.attnum > 0 AND NOT a.attisdropped AND a.attidentity <> '' LOOP
        ins := ins || '    IF NEW.' || quote_ident(col.name) || ' IS NULL THEN NEW.' || quote_ident(col.name)
               || ' := nextval(pg_get_serial_sequence(' || quote_literal(qualified) || ', '
               || quote_literal(col.name) || E')); END IF;\n';
    END LOOP;
    FOR col IN SELECT a.attname::text AS name FROM pg_attribute a
                WHERE a.attrelid = tab AND a.attnum > 0 AND NOT a.attisdropped AND a.attnotnull ORDER BY a.attnum LOOP
        ins := ins || norva.ora_refusal(format('ORA-01400: cannot insert NULL into ("%s"."%s"."%s")',
                                               upper(sch), upper(tname), upper(col.name)),
                                        'NEW.' || quote_ident(col.name) || ' IS NULL');
        upd := upd || norva.ora_refusal(format('ORA-01407: cannot update ("%s"."%s"."%s") to NULL',
                                               upper(sch), upper(tname), upper(col.name)),
                                        'NEW.' || quote_ident(col.name) || ' IS NULL');
    END LOOP;
    FOR k IN SELECT i.relname::text AS name,
                    ARRAY(SELECT a.attname::text FROM unnest(x.indkey::int2[]) WITH ORDINALITY u(num, o)
                            JOIN pg_attribute a ON a.attrelid = tab AND a.attnum = u.num ORDER BY u.o) AS cols
               FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid
              WHERE x.indrelid = tab AND x.indisunique AND x.indpred IS NULL AND x.indexprs IS NULL
              ORDER BY i.relname LOOP
        exists_sql := 'EXISTS (SELECT 1 FROM ' || qualified || ' x WHERE '
                      || norva.ora_equalities(k.cols, 'x.', k.cols, 'NEW.') || ')';
        ins := ins || norva.ora_refusal(format('ORA-00001: unique constraint (%s.%s) violated', upper(sch), upper(k.name)),
                                        exists_sql);
        -- A row whose key did not change cannot collide with another; one whose key changed
        -- cannot match itself.
        upd := upd || norva.ora_refusal(format('ORA-00001: unique constraint (%s.%s) violated', upper(sch), upper(k.name)),
                                        norva.ora_changed(k.cols) || ' AND ' || exists_sql);
    END LOOP;
    FOR k IN SELECT * FROM norva.ora_foreign_keys f WHERE f.child_oid = tab ORDER BY f.parent LOOP
        missing := (SELECT string_agg('NEW.' || quote_ident(c) || ' IS NOT NULL', ' AND ') FROM unnest(k.child_columns) c)
                   || ' AND NOT EXISTS (SELECT 1 FROM ' || quote_ident(k.schema_name) || '.' || quote_ident(k.parent)
                   || ' p WHERE ' || norva.ora_equalities(k.parent_columns, 'p.', k.child_columns, 'NEW.') || ')';
        ins := ins || norva.ora_refusal(format('ORA-02291: integrity constraint (%s.FK_%s_%s) violated - parent key not found',
                                               upper(sch), upper(k.child), upper(k.parent)), missing);
        upd := upd || norva.ora_refusal(format('ORA-02291: integrity constraint (%s.FK_%s_%s) violated - parent key not found',
                                               upper(sch), upper(k.child), upper(k.parent)),
                                        norva.ora_changed(k.child_columns) || ' AND ' || missing);
    END LOOP;
    FOR k IN SELECT * FROM norva.ora_foreign_keys f WHERE f.parent_oid = tab ORDER BY f.child LOOP
        exists_sql := 'EXISTS (SELECT 1 FROM ' || quote_ident(k.schema_name) || '.' || quote_ident(k.child) || ' c WHERE '
                      || norva.ora_equalities(k.child_columns, 'c.', k.parent_columns, 'OLD.') || ')';
        upd := upd || norva.ora_refusal(format('ORA-02292: integrity constraint (%s.FK_%s_%s) violated - child record found',
                                               upper(k.schema_name), upper(k.child), upper(k.parent)),
                                        norva.ora_changed(k.parent_columns) || ' AND ' || exists_sql);
        del := del || norva.ora_refusal(format('ORA-02292: integrity constraint (%s.FK_%s_%s) violated - child record found',
                                               upper(k.schema_name), upper(k.child), upper(k.parent)), exists_sql);
    END LOOP;
    RETURN E'BEGIN\n  IF TG_OP = ''INSERT'' THEN\n' || ins || E'    RETURN NEW;\n'
        || E'  ELSIF TG_OP = ''UPDATE'' THEN\n' || upd || E'    RETURN NEW;\n  END IF;\n'
        || del || E'  RETURN OLD;\nEND';
END $$;

-- One trigger function and one trigger per table of the ERP's schemas.
CREATE OR REPLACE FUNCTION norva.ora_create_integrity_triggers() RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    t record;
    fn text;
BEGIN
    FOR t IN SELECT c.oid, n.nspname AS sch, c.relname AS tname FROM pg_class c
               JOIN pg_namespace n ON n.oid = c.relnamespace
              WHERE c.relkind = 'r' AND n.nspname IN ('norva', 'norva_fis', 'norva_ger', 'norva_rh', 'norva_man', 'norva_mat')
                -- The server's record of enabled sessions (40_security.sql) is none of the ERP's
                -- tables; an upgrade runs this after it exists.
                AND NOT (n.nspname = 'norva' AND c.relname = 'sessao_servidor')
              ORDER BY n.nspname, c.relname LOOP
        fn := quote_ident(t.sch) || '.' || quote_ident('trg_' || t.tname || '_ora');
        EXECUTE 'CREATE OR REPLACE FUNCTION ' || fn || '() RETURNS trigger LANGUAGE plpgsql AS '
                || quote_literal(norva.ora_integrity_body(t.oid));
        EXECUTE format('DROP TRIGGER IF EXISTS %I ON %I.%I', 'trg_' || t.tname || '_ora', t.sch, t.tname);
        EXECUTE format('CREATE TRIGGER %I BEFORE INSERT OR UPDATE OR DELETE ON %I.%I FOR EACH ROW EXECUTE FUNCTION %s()',
                       'trg_' || t.tname || '_ora', t.sch, t.tname, fn);
    END LOOP;
END $$;

SELECT norva.ora_create_integrity_triggers();
