-- The server as the security boundary. Run last, as the database's owner, after the rows are in,
-- and again by an upgrade once the views and routines are made anew: every step may run twice.
--
-- PostgreSQL has no password-protected role, so Oracle's SET ROLE NORVA_USER IDENTIFIED BY is
-- built from three pieces:
--   * the group role norva_user holds the privileges; an ERP user's login is made a member of it
--     (norvadb grant-user), so the login alone has nothing else;
--   * every table of the ERP has row-level security whose policies pass only while the session
--     has enabled the role: norva.sessao_servidor keeps the sessions that did, by a random token
--     that only the session holds and by backend pid, and only the SECURITY DEFINER functions
--     below write it;
--   * the role is enabled with the installation's role password through a challenge: the client
--     proves that it knows the password without sending it (norva.desafio_papel then
--     norva.habilita_papel), so that no server log ever holds it. norva.ora_set_role still takes
--     the password itself for a direct SQL session; a server logging statements logs it then.
-- The stored form is a verifier, "scram-sha256$<iterations>$<salt hex>$<stored key hex>" (the
-- stored key of SCRAM: sha256(hmac(pbkdf2(password), 'Client Key'))), from which the password
-- cannot be worked back without guessing; ERP users cannot read it.

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'norva_user') THEN
        BEGIN
            CREATE ROLE norva_user NOLOGIN;
        EXCEPTION WHEN unique_violation OR duplicate_object THEN
            NULL;  -- another database's creation made it at the same moment
        WHEN insufficient_privilege THEN
            RAISE EXCEPTION 'The role norva_user does not exist and % may not create it: a superuser '
                            'runs CREATE ROLE norva_user NOLOGIN first, or gives % CREATEROLE', current_user,
                            current_user;
        END;
    END IF;
END $$;

CREATE TABLE IF NOT EXISTS norva.sessao_servidor (
    token      text PRIMARY KEY,
    pid        integer NOT NULL,
    usuario    text NOT NULL,
    session_id numeric,
    papel      text,
    desafio    bytea
);
REVOKE ALL ON norva.sessao_servidor FROM PUBLIC;

-- The embedded database's hash becomes the server's verifier (no password needed for that).
UPDATE norva.config_banco_embutido c
   SET valor = 'scram-sha256$' || m[1] || '$' || m[2] || '$'
               || encode(sha256(public.hmac('Client Key'::bytea, decode(m[3], 'hex'), 'sha256')), 'hex')
  FROM (SELECT regexp_match(valor, '^pbkdf2-sha256\$([0-9]{1,8})\$((?:[0-9a-fA-F]{2})+)\$((?:[0-9a-fA-F]{2})+)$') m
          FROM norva.config_banco_embutido WHERE parametro = 'SENHA_PAPEL_NORVA_USER') h
 WHERE c.parametro = 'SENHA_PAPEL_NORVA_USER' AND h.m IS NOT NULL;

-- The verifier's parts: iterations, salt, stored key; NULL when none is set or it is malformed.
CREATE OR REPLACE FUNCTION norva.ora_role_verifier() RETURNS text[]
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    SELECT regexp_match(c.valor, '^scram-sha256\$([0-9]{1,8})\$((?:[0-9a-fA-F]{2})+)\$([0-9a-fA-F]{64})$')
      FROM norva.config_banco_embutido c WHERE c.parametro = 'SENHA_PAPEL_NORVA_USER' $$;

-- This session's row, made when missing. The session holds the row's random token in the
-- setting norva.sessao: a setting anyone may set, but only this function knows a token that
-- matches a row, and the row is also bound to the backend's pid (a later session with the same
-- pid starts without the setting).
CREATE OR REPLACE FUNCTION norva.ora_session_row() RETURNS norva.sessao_servidor
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    s norva.sessao_servidor;
BEGIN
    SELECT * INTO s FROM norva.sessao_servidor
     WHERE token = current_setting('norva.sessao', true) AND pid = pg_backend_pid();
    IF NOT FOUND THEN
        -- Rows of sessions that ended go when a new one comes.
        DELETE FROM norva.sessao_servidor o
         WHERE NOT EXISTS (SELECT 1 FROM pg_stat_get_activity(NULL) a WHERE a.pid = o.pid);
        INSERT INTO norva.sessao_servidor (token, pid, usuario)
        VALUES (encode(public.gen_random_bytes(24), 'hex'), pg_backend_pid(), session_user)
        RETURNING * INTO s;
        PERFORM set_config('norva.sessao', s.token, false);
    END IF;
    RETURN s;
END $$;

-- True while this session has the role enabled. PL/pgSQL keeps its plan for the session: a
-- policy runs it again for each call of a routine that reads a table (a SQL function would plan
-- it anew each time).
CREATE OR REPLACE FUNCTION norva.papel_habilitado() RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    RETURN EXISTS (SELECT 1 FROM norva.sessao_servidor s
                    WHERE s.token = current_setting('norva.sessao', true) AND s.pid = pg_backend_pid()
                      AND s.usuario = session_user AND s.papel = 'NORVA_USER');
END $$;

-- The session id behind NORVA.NORVA_SESSION, bound to the backend: no setting can name another's.
CREATE OR REPLACE FUNCTION norva.norva_session_id() RETURNS numeric
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    s norva.sessao_servidor := norva.ora_session_row();
BEGIN
    IF s.session_id IS NULL THEN
        UPDATE norva.sessao_servidor SET session_id = nextval('norva.sq_norva_session')
         WHERE token = s.token RETURNING session_id INTO s.session_id;
    END IF;
    RETURN s.session_id;
END $$;

CREATE OR REPLACE FUNCTION norva.ora_wanted_role(role text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    wanted text := upper(btrim(COALESCE(role, ''), E' \t\r\n'));
BEGIN
    IF wanted <> 'NORVA_USER' THEN
        RAISE EXCEPTION 'ORA-01919: role ''%'' does not exist', wanted;
    END IF;
    RETURN wanted;
END $$;

CREATE OR REPLACE FUNCTION norva.ora_enable_role() RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    s norva.sessao_servidor := norva.ora_session_row();
BEGIN
    UPDATE norva.sessao_servidor SET papel = 'NORVA_USER', desafio = NULL
     WHERE token = s.token;
END $$;
REVOKE ALL ON FUNCTION norva.ora_enable_role() FROM PUBLIC;

-- The challenge: "<iterations>$<salt hex>$<nonce hex>", the nonce kept for this session only.
CREATE OR REPLACE FUNCTION norva.desafio_papel(role text) RETURNS text
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    wanted text := norva.ora_wanted_role(role);
    v text[] := norva.ora_role_verifier();
    s norva.sessao_servidor := norva.ora_session_row();
    nonce bytea := public.gen_random_bytes(32);
BEGIN
    IF v IS NULL THEN
        RAISE EXCEPTION 'ORA-01979: missing or invalid password for role ''%''', wanted;
    END IF;
    UPDATE norva.sessao_servidor SET desafio = nonce WHERE token = s.token;
    RETURN v[1] || '$' || v[2] || '$' || encode(nonce, 'hex');
END $$;

-- The bytes of a XOR b, for two texts of one length.
CREATE OR REPLACE FUNCTION norva.ora_xor(a bytea, b bytea) RETURNS bytea
LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
    out bytea := a;
BEGIN
    FOR i IN 0..length(a) - 1 LOOP
        out := set_byte(out, i, get_byte(a, i) # get_byte(b, i));
    END LOOP;
    RETURN out;
END $$;

-- The answer: proof = client key XOR hmac(stored key, nonce). The nonce serves one answer.
CREATE OR REPLACE FUNCTION norva.habilita_papel(role text, proof text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    wanted text := norva.ora_wanted_role(role);
    v text[] := norva.ora_role_verifier();
    s norva.sessao_servidor := norva.ora_session_row();
    stored bytea;
    signature bytea;
    client_key bytea;
BEGIN
    UPDATE norva.sessao_servidor SET desafio = NULL WHERE token = s.token;
    IF v IS NULL OR s.desafio IS NULL OR proof IS NULL OR proof !~ '^[0-9a-fA-F]{64}$' THEN
        RAISE EXCEPTION 'ORA-01979: missing or invalid password for role ''%''', wanted;
    END IF;
    stored := decode(v[3], 'hex');
    signature := public.hmac(s.desafio, stored, 'sha256');
    client_key := norva.ora_xor(decode(proof, 'hex'), signature);
    IF sha256(client_key) <> stored THEN
        RAISE EXCEPTION 'ORA-01979: missing or invalid password for role ''%''', wanted;
    END IF;
    PERFORM norva.ora_enable_role();
END $$;

-- ORA_SET_ROLE(role, password): the password itself, for a direct SQL session (the engine's
-- driver answers the challenge instead). No password set means the role cannot be enabled.
CREATE OR REPLACE FUNCTION norva.ora_set_role(role text, password text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    wanted text := norva.ora_wanted_role(role);
    v text[] := norva.ora_role_verifier();
BEGIN
    IF v IS NULL OR password IS NULL OR v[1]::integer < 1 OR v[1]::integer > 10000000
       OR sha256(public.hmac('Client Key'::bytea,
                             norva.ora_pbkdf2_sha256(convert_to(password, 'UTF8'), decode(v[2], 'hex'), v[1]::integer),
                             'sha256')) <> decode(v[3], 'hex') THEN
        RAISE EXCEPTION 'ORA-01979: missing or invalid password for role ''%''', wanted;
    END IF;
    PERFORM norva.ora_enable_role();
END $$;

-- 1 when the session's user is denied the kind of change ('I', 'U' or 'D').
CREATE OR REPLACE FUNCTION norva.ora_direito_negado(kind text) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    SELECT COALESCE((SELECT CASE kind WHEN 'I' THEN u.no_insert WHEN 'U' THEN u.no_update ELSE u.no_delete END
                       FROM norva.usuario u WHERE u.usuario = upper(session_user)), 0) = 1 $$;

-- The clock shift is a setting ERP users cannot read: the clock reads it with the owner's rights.
ALTER FUNCTION norva.ora_sysdate() SECURITY DEFINER SET search_path = pg_catalog, pg_temp;

-- Privileges: the group role only. Every ERP table and view reads through row-level security.
DO $$
DECLARE
    s text;
    t record;
BEGIN
    FOREACH s IN ARRAY ARRAY['norva', 'norva_fis', 'norva_ger', 'norva_rh', 'norva_man', 'norva_mat'] LOOP
        EXECUTE format('REVOKE ALL ON SCHEMA %I FROM PUBLIC', s);
        EXECUTE format('GRANT USAGE ON SCHEMA %I TO norva_user', s);
        EXECUTE format('REVOKE ALL ON ALL FUNCTIONS IN SCHEMA %I FROM PUBLIC', s);
        EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO norva_user', s);
        EXECUTE format('GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %I TO norva_user', s);
        FOR t IN SELECT c.relname, c.relkind FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
                  WHERE n.nspname = s AND c.relkind IN ('r', 'v')
                    AND NOT (s = 'norva' AND c.relname IN ('config_banco_embutido', 'sessao_servidor')) LOOP
            EXECUTE format('GRANT SELECT ON %I.%I TO norva_user', s, t.relname);
            IF t.relkind = 'v' THEN
                -- A view reads its tables with the reader's rights and policies, not its owner's.
                EXECUTE format('ALTER VIEW %I.%I SET (security_invoker = true)', s, t.relname);
            ELSE
                EXECUTE format('ALTER TABLE %I.%I ENABLE ROW LEVEL SECURITY', s, t.relname);
                EXECUTE format('DROP POLICY IF EXISTS papel_habilitado ON %I.%I', s, t.relname);
                EXECUTE format('CREATE POLICY papel_habilitado ON %I.%I TO norva_user '
                               'USING ((SELECT norva.papel_habilitado())) WITH CHECK ((SELECT norva.papel_habilitado()))',
                               s, t.relname);
            END IF;
        END LOOP;
    END LOOP;
END $$;
REVOKE ALL ON FUNCTION norva.ora_enable_role() FROM norva_user;
GRANT SELECT ON public.dual TO norva_user;

-- What the screens write; the administration tables (users, rights, companies per user,
-- configuration, the verifier) stay read-only or unreadable.
GRANT INSERT, UPDATE, DELETE ON norva_mat.solicitacao_compra, norva_mat.solicitacao_compra_anexos,
    norva.norva_session_dados, norva.norva_session, norva_fis.inconsistencia_contabilizacao TO norva_user;

-- A user's own rows of the user tables only.
DROP POLICY IF EXISTS proprio_usuario ON norva.usuario;
CREATE POLICY proprio_usuario ON norva.usuario AS RESTRICTIVE TO norva_user
    USING (usuario = upper(session_user));
DROP POLICY IF EXISTS proprio_usuario ON norva.usuario_empresa;
CREATE POLICY proprio_usuario ON norva.usuario_empresa AS RESTRICTIVE TO norva_user
    USING (usuario = upper(session_user));
DROP POLICY IF EXISTS propria_sessao ON norva.norva_session_dados;
CREATE POLICY propria_sessao ON norva.norva_session_dados AS RESTRICTIVE TO norva_user
    USING (session_id = (SELECT norva.norva_session_id())) WITH CHECK (session_id = (SELECT norva.norva_session_id()));

-- Requisitions of the user's companies only, within the rights of NORVA.USUARIO.
DROP POLICY IF EXISTS empresas_do_usuario ON norva_mat.solicitacao_compra;
CREATE POLICY empresas_do_usuario ON norva_mat.solicitacao_compra AS RESTRICTIVE TO norva_user
    USING (codigo_empresa IN (SELECT ue.codigo_empresa FROM norva.usuario_empresa ue WHERE ue.usuario = upper(session_user)))
    WITH CHECK (codigo_empresa IN (SELECT ue.codigo_empresa FROM norva.usuario_empresa ue WHERE ue.usuario = upper(session_user)));
DROP POLICY IF EXISTS direito_incluir ON norva_mat.solicitacao_compra;
CREATE POLICY direito_incluir ON norva_mat.solicitacao_compra AS RESTRICTIVE FOR INSERT TO norva_user
    WITH CHECK (NOT (SELECT norva.ora_direito_negado('I')));
DROP POLICY IF EXISTS direito_alterar ON norva_mat.solicitacao_compra;
CREATE POLICY direito_alterar ON norva_mat.solicitacao_compra AS RESTRICTIVE FOR UPDATE TO norva_user
    USING (NOT (SELECT norva.ora_direito_negado('U')));
DROP POLICY IF EXISTS direito_excluir ON norva_mat.solicitacao_compra;
CREATE POLICY direito_excluir ON norva_mat.solicitacao_compra AS RESTRICTIVE FOR DELETE TO norva_user
    USING (NOT (SELECT norva.ora_direito_negado('D')));

-- An attachment goes with its requisition: visible, and writable, exactly when that one is.
DROP POLICY IF EXISTS empresas_do_usuario ON norva_mat.solicitacao_compra_anexos;
CREATE POLICY empresas_do_usuario ON norva_mat.solicitacao_compra_anexos AS RESTRICTIVE TO norva_user
    USING (EXISTS (SELECT 1 FROM norva_mat.solicitacao_compra s
                    WHERE s.ano_solicitacao = solicitacao_compra_anexos.ano_solicitacao
                      AND s.numero_solicitacao = solicitacao_compra_anexos.numero_solicitacao))
    WITH CHECK (EXISTS (SELECT 1 FROM norva_mat.solicitacao_compra s
                         WHERE s.ano_solicitacao = solicitacao_compra_anexos.ano_solicitacao
                           AND s.numero_solicitacao = solicitacao_compra_anexos.numero_solicitacao));
