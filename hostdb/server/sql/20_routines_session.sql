-- NORVA.PKG_NORVA (current company, rights), NORVA.SET_NLS_PARAMETERS, NORVA.PERMISSAO_EMPRESA and
-- the session id behind the view NORVA.NORVA_SESSION, as the embedded database's routines give
-- them (hostdb/routines/SessionRoutines.cpp). Package variables live in the session's settings
-- norva.*, set with is_local false so that they last as long as the session.

-- A number no other session had, so that rows of NORVA_SESSION_DADOS left by an ended session
-- are never taken for this one's.
CREATE SEQUENCE IF NOT EXISTS norva.sq_norva_session;

CREATE OR REPLACE FUNCTION norva.norva_session_id() RETURNS numeric
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    id text := current_setting('norva.session_id', true);
BEGIN
    IF id IS NULL OR id = '' THEN
        id := nextval('norva.sq_norva_session')::text;
        PERFORM set_config('norva.session_id', id, false);
    END IF;
    RETURN id::numeric;
END $$;

-- The conventions of a Brazilian ERP session.
CREATE OR REPLACE FUNCTION norva.set_nls_parameters() RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    PERFORM set_config('norva.nls_language', 'BRAZILIAN PORTUGUESE', false);
    PERFORM set_config('norva.nls_territory', 'BRAZIL', false);
    PERFORM set_config('norva.nls_numeric_characters', ',.', false);
    PERFORM set_config('norva.nls_date_format', 'DD/MM/YYYY', false);
END $$;

-- A package variable of type NUMBER(4): the value is rounded as Oracle assigns it (half away
-- from zero, as numeric rounds). NULL is kept as the text 'NULL' so that a company set to NULL
-- differs from one never set.
CREATE OR REPLACE FUNCTION norva.pkg_norva__set_empresa(code numeric) RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    PERFORM set_config('norva.pkg_norva_empresa', COALESCE(round(code)::text, 'NULL'), false);
END $$;

-- Until the session sets one, the current company is the user's default company.
CREATE OR REPLACE FUNCTION norva.pkg_norva__get_empresa() RETURNS numeric
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    kept text := current_setting('norva.pkg_norva_empresa', true);
    preset numeric;
BEGIN
    IF kept IS NULL OR kept = '' THEN
        SELECT u.codigo_empresa_padrao INTO preset FROM norva.usuario u WHERE u.usuario = upper(session_user);
        PERFORM norva.pkg_norva__set_empresa(preset);
        RETURN preset;
    END IF;
    RETURN NULLIF(kept, 'NULL')::numeric;
END $$;

CREATE OR REPLACE FUNCTION norva.pkg_norva__get_no_insert() RETURNS numeric
LANGUAGE sql STABLE AS $$ SELECT u.no_insert FROM norva.usuario u WHERE u.usuario = upper(session_user) $$;
CREATE OR REPLACE FUNCTION norva.pkg_norva__get_no_update() RETURNS numeric
LANGUAGE sql STABLE AS $$ SELECT u.no_update FROM norva.usuario u WHERE u.usuario = upper(session_user) $$;
CREATE OR REPLACE FUNCTION norva.pkg_norva__get_no_delete() RETURNS numeric
LANGUAGE sql STABLE AS $$ SELECT u.no_delete FROM norva.usuario u WHERE u.usuario = upper(session_user) $$;

-- 1 when the session's user may work with the company, else 0 (also for NULL).
CREATE OR REPLACE FUNCTION norva.permissao_empresa(company numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN EXISTS (SELECT 1 FROM norva.usuario_empresa ue
                              WHERE ue.usuario = upper(session_user) AND ue.codigo_empresa = company)
                THEN 1 ELSE 0 END $$;

-- The embedded views' helper: the same answer; the second argument only lets the embedded
-- engine keep the user's companies for the statement, which the server's planner does itself.
CREATE OR REPLACE FUNCTION public.norva_empresa_permitida(company numeric, unused numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$ SELECT norva.permissao_empresa(company) $$;
