-- An open requisition list follows other workstations' changes: each changed requisition is
-- named by its key on the channel norva_mat_solicitacao_compra, sent when the change commits
-- (and not at all when it rolls back). Only the key travels; whoever listens reads the row again
-- through its own view, which shows only the companies its user may see.

CREATE OR REPLACE FUNCTION norva_mat.tr_solicitacao_compra_avisa() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM pg_notify('norva_mat_solicitacao_compra', OLD.id_solicitacao_compra::text);
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM pg_notify('norva_mat_solicitacao_compra', NEW.id_solicitacao_compra::text);
    END IF;
    RETURN NULL;
END $$;

DROP TRIGGER IF EXISTS tr_solicitacao_compra_avisa ON norva_mat.solicitacao_compra;
CREATE TRIGGER tr_solicitacao_compra_avisa
    AFTER INSERT OR UPDATE OR DELETE ON norva_mat.solicitacao_compra
    FOR EACH ROW EXECUTE FUNCTION norva_mat.tr_solicitacao_compra_avisa();
